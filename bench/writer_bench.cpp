// Time of the netlist writer and of the report's closing sections alone, on a
// design read and merged once: writer_bench DESIGN.qel [RUNS]
// (designs from gen_design; run it in the design's directory, where the
// lower-level netlists are found). Prints the fastest and the median run.
// The netlist goes to a null device as with -f, so that the disk (the work
// file, its sync and move) does not blur the time of the writing itself.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "freshrun.h"
#include "location/propagate.h"
#include "merge/binding.h"
#include "merge/chkparms.h"
#include "merge/hier.h"
#include "merge/subnet.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "output/netwrite.h"
#include "output/report.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/aloc.h"
#include "support/diag.h"

namespace {

using namespace torvask;

// The steps of a run up to the writer.
network* merge(options* opts) {
  network* top = nullptr;
  initnetwork(&top);
  qelfile* fp = nullptr;
  opennet(top, opts->infile, &fp, opts);
  if (!fp) std::exit(1);
  readnet(top, fp);
  movemac(top, MOVE_DEFINED);
  qelclose(fp);
  readsub(opts, top, nullptr);
  movemac(top, MOVE_UNEXPANDED);
  propogate_locs(top, nullptr, LT_NONE);
  chksymparms(top);
  dobinding(top);
  dohier(top);
  return top;
}

void timed(const char* what, int runs, const std::function<void()>& fn) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::fprintf(stderr, "%-8s fastest %8.1f ms, median %8.1f ms (%d runs)\n", what, ms.front(),
               ms[ms.size() / 2], runs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DESIGN.qel [RUNS]\n", argv[0]);
    return 1;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  // The lines every run prints to standard output are of no interest here.
  std::fflush(stdout);
  int devnull = ::open("/dev/null", O_WRONLY);
  dup2(devnull, 1);

  bench::freshrun();
  options* opts = alocT<options>();
  opts->infile = stralloc(argv[1]);
  network* top = merge(opts);
  opts->tostdout = 1;

  int count = 0;
  timed("writer", runs, [&] {
    count = 0;
    writeqel(opts, top, &count);
  });
  rptfp() = std::fopen("/dev/null", "w");
  timed("report", runs, [&] { report(top, opts, count); });
  std::fclose(rptfp());
  rptfp() = nullptr;
  return 0;
}
