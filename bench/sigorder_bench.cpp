// Cost of building network.sigs: the plain insertion walk against findsig
// (placing each signal on arrival, or once the network is complete), on
// ordinary names and on long names (long digit runs, long shared prefixes, a
// '0' branch at every depth of a long run, 2 kB names).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "freshrun.h"
#include "netlist/netlist.h"
#include "support/aloc.h"

namespace {

using namespace torvask;

enum Shape { Random, Ascending, Hierarchical, LongDigits, SharedPrefix, ZeroComb, Long2k };

std::string digits(std::mt19937& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('0' + r() % 10);
  return s;
}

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
      case Ascending: v.push_back("N" + std::to_string(i)); break;
      case Hierarchical:
        v.push_back("U" + std::to_string(r() % 64) + "/U" + std::to_string(r() % 64) + "/N" +
                    std::to_string(r() % (n / 16 + 1)));
        break;
      case LongDigits:  // 1000-digit values, some behind leading zeros
        v.push_back(std::string(r() % 4 == 0 ? r() % 50 : 0, '0') + digits(r, 1000));
        break;
      case SharedPrefix: {  // 2000 shared characters, then a short random tail
        static const std::string prefix = "top/" + digits(r, 600) + "/bus" + digits(r, 1396);
        v.push_back(prefix + std::to_string(r() % (4 * n + 1)) +
                    (r() % 2 ? "_" + digits(r, 3) : ""));
        break;
      }
      case ZeroComb: {  // a '0' leaves a run of ones at every depth; then names along the run
        const int L = n / 2;
        if (i < L)
          v.push_back(std::string(i, '1') + "0" + std::string(L - i - 1, '1') + "2");
        else
          v.push_back(std::string(L, '1') + "a" + std::to_string(i));
        break;
      }
      case Long2k: {  // 2 kB of letters and digit runs
        std::string s;
        while (s.size() < 2000) s += (r() % 2 ? "Ab" : "x") + std::to_string(r() % 100000);
        v.push_back(s);
        break;
      }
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
    bench::freshrun();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same names for a network whose list is made once it is complete, as
// a netlist's is when it has been read.
void build_settled(benchmark::State& state, Shape shape) {
  std::vector<std::string> names = make_names(static_cast<int>(state.range(0)), shape);
  for (auto _ : state) {
    network* net = initnetwork(nullptr);
    sigs_defer(net);
    for (const std::string& n : names) findsig(net, n.c_str());
    sigs_settle(net, false);
    benchmark::DoNotOptimize(net->sigs);
    state.PauseTiming();
    bench::freshrun();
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
    bench::freshrun();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindsigRandom(benchmark::State& s) { build_fast(s, Random); }
void BM_FindsigAscending(benchmark::State& s) { build_fast(s, Ascending); }
void BM_FindsigHierarchical(benchmark::State& s) { build_fast(s, Hierarchical); }
void BM_FindsigLongDigits(benchmark::State& s) { build_fast(s, LongDigits); }
void BM_FindsigSharedPrefix(benchmark::State& s) { build_fast(s, SharedPrefix); }
void BM_FindsigZeroComb(benchmark::State& s) { build_fast(s, ZeroComb); }
void BM_FindsigLong2k(benchmark::State& s) { build_fast(s, Long2k); }
void BM_SettledRandom(benchmark::State& s) { build_settled(s, Random); }
void BM_SettledHierarchical(benchmark::State& s) { build_settled(s, Hierarchical); }
void BM_WalkRandom(benchmark::State& s) { build_walk(s, Random); }
void BM_WalkAscending(benchmark::State& s) { build_walk(s, Ascending); }
void BM_WalkLongDigits(benchmark::State& s) { build_walk(s, LongDigits); }

BENCHMARK(BM_FindsigRandom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigAscending)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigHierarchical)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigLongDigits)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigSharedPrefix)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigZeroComb)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindsigLong2k)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettledRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettledHierarchical)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRandom)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAscending)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkLongDigits)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
