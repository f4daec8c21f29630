// Cost of building network.sigs: the plain insertion walk against findsig.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "driver/run.h"
#include "netlist/netlist.h"
#include "support/aloc.h"

namespace {

using namespace torvask;

enum Shape { Random, Ascending, Hierarchical };

std::vector<std::string> make_names(int n, Shape shape) {
  std::mt19937 r(12345);
  std::vector<std::string> v;
  v.reserve(n);
  for (int i = 0; i < n; ++i) {
    switch (shape) {
      case Random: {
        static const char* const stems[] = {"N", "net", "A", "DATA", "clk_", "Q"};
        std::string s = stems[r() % 6] + std::to_string(r() % (4 * n + 1));
        if (r() % 3 == 0) s += "_" + std::to_string(r() % 100);
        v.push_back(s);
        break;
      }
      case Ascending:
        v.push_back("N" + std::to_string(i));
        break;
      case Hierarchical:
        v.push_back("U" + std::to_string(r() % 64) + "/U" + std::to_string(r() % 64) + "/N" +
                    std::to_string(r() % (n / 16 + 1)));
        break;
    }
  }
  return v;
}

void build_fast(benchmark::State& state, Shape shape) {
  std::vector<std::string> names = make_names(static_cast<int>(state.range(0)), shape);
  for (auto _ : state) {
    network* net = initnetwork(nullptr);
    for (const std::string& n : names) findsig(net, n.c_str());
    benchmark::DoNotOptimize(net->sigs);
    state.PauseTiming();
    reset_run();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void build_walk(benchmark::State& state, Shape shape) {
  std::vector<std::string> names = make_names(static_cast<int>(state.range(0)), shape);
  for (auto _ : state) {
    network* net = initnetwork(nullptr);
    for (const std::string& n : names) {
      // The lookup still goes through the index; only the placement walks.
      if (lookupsig(net, n.c_str())) continue;
      sig* s = alocT<sig>();
      s->name = stralloc(n.c_str());
      sigs_insert_walk(net, s);
    }
    benchmark::DoNotOptimize(net->sigs);
    state.PauseTiming();
    reset_run();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindsigRandom(benchmark::State& s) { build_fast(s, Random); }
void BM_FindsigAscending(benchmark::State& s) { build_fast(s, Ascending); }
void BM_FindsigHierarchical(benchmark::State& s) { build_fast(s, Hierarchical); }
void BM_WalkRandom(benchmark::State& s) { build_walk(s, Random); }
void BM_WalkAscending(benchmark::State& s) { build_walk(s, Ascending); }

BENCHMARK(BM_FindsigRandom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigAscending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigHierarchical)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRandom)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAscending)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
