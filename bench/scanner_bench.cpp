// Throughput of the record scanner and of the whole file reader on generated
// netlists of realistic records (symbol groups with pins, signals, ports).
// With TORVASK_SCAN_FILE set, that file is scanned instead (for example the
// flat design of gen_design).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "freshrun.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"

namespace {

using namespace torvask;

// About `bytes` of netlist text.
std::string gennetlist(size_t bytes) {
  std::string t = "ZEBNET, 4\nPART, 4005PC84\nPROG, GEN, 1.0\n";
  t.reserve(bytes + 4096);
  char line[512];
  for (long i = 0; t.size() < bytes; ++i) {
    int n = std::snprintf(line, sizeof line,
                          "SYM, U%ld/FF, DFF, INIT=R, LOC=CLB_R%ldC%ld, BLKNM=B%ld\n"
                          "PIN, D, I, U%ld/D, 1.5:2.5\n"
                          "PIN, C, I, CLK, , INV\n"
                          "PIN, Q, O, U%ld/Q\n"
                          "END\n"
                          "SYM, U%ld/G, NAND\n"
                          "PIN, I0, I, U%ld/Q\n"
                          "PIN, I1, I, N%ld\n"
                          "PIN, O, O, U%ld/D, 2\n"
                          "END\n"
                          "SIG, N%ld, C, W=3\n"
                          "EXT, P%ld, I, %ld, FAST, THI=10ns\n",
                          i, i % 20 + 1, i % 20 + 1, i, i, i, i, i, i, i, i, i, i % 160);
    t.append(line, static_cast<size_t>(n));
  }
  t += "EOF\n";
  return t;
}

std::string loadtext() {
  if (const char* name = std::getenv("TORVASK_SCAN_FILE")) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  return gennetlist(100u << 20);
}

const std::string& bigtext() {
  static const std::string text = loadtext();
  return text;
}

// The scanner alone, pulling every field the way the record handlers do.
void BM_ScanRecords(benchmark::State& state) {
  const std::string& text = bigtext();
  qelfile* fp = qelfromtext(text.data(), text.size());
  long records = 0;
  for (auto _ : state) {
    fp->pos = 0;
    scanner_start(fp);
    records = 0;
    int excl = 0;
    for (;;) {
      int code = rectype(fp);
      ++records;
      if (code == R_PIN) {
        char c;
        double a, b;
        nextfield(fp);
        charfield(fp, &c);
        nextfield(fp);
        dlyfield(fp, &a, &b);
      } else if (code != R_EOF) {
        nextfield(fp);
      }
      char *name, *value;
      while (parmfield(fp, &name, &value, &excl)) benchmark::DoNotOptimize(value);
      if (code == R_EOF || nextrec(fp) == -1) break;
    }
  }
  qelclose(fp);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ScanRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// readnet into a fresh network: the scanner plus every record handler.
void BM_ReadNet(benchmark::State& state) {
  const std::string& text = bigtext();
  for (auto _ : state) {
    state.PauseTiming();
    bench::freshrun();  // releases every open file record as well
    network* net = initnetwork(nullptr);
    qelfile* fp = qelfromtext(text.data(), text.size());
    state.ResumeTiming();
    int rc = readnet(net, fp);
    benchmark::DoNotOptimize(rc);
  }
  bench::freshrun();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadNet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
