// The same cell instantiated many times must merge in time proportional to
// the size of the design.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/accesscount.h"
#include "common/testutil.h"
#include "common/workcount.h"
#include "merge/binding.h"
#include "merge/hier.h"
#include "merge/netbuild.h"
#include "merge/subnet.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"

namespace torvask {
namespace {

using Clock = std::chrono::steady_clock;

class Scale : public test::RunTest {};

constexpr int kPins = 10;
constexpr int kCellSigs = 100;

constexpr int kGlobal = 5;

// A top network with n instances of a cell; pins C0..C4 of every instance are
// on the global nets G0..G4 (clocks, resets...), and every lower signal on
// them carries a parameter.
// Each network is filled in one go, as the reader fills one file at a time.
network* builddesign(int n) {
  network* top = test::mknet("top.qel");
  sig* global[kGlobal];
  char name[64];
  for (int g = 0; g < kGlobal; ++g) {
    std::snprintf(name, sizeof name, "G%d", g);
    global[g] = findsig(top, name);
  }
  for (int i = 0; i < n; ++i)
    for (int p = kGlobal; p < kPins; ++p) {
      std::snprintf(name, sizeof name, "U%d_N%d", i, p);
      findsig(top, name);
    }
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "U%d", i);
    sym* u = test::addmacro(top, name);
    network* cell = test::expand(top, u, "cell.qel");
    for (int k = 0; k < kCellSigs; ++k) {
      std::snprintf(name, sizeof name, "N%d", k);
      findsig(cell, name);
    }
    for (int k = 0; k < 20; ++k) {
      std::snprintf(name, sizeof name, "G%d", k);
      test::addprim(cell, name);
    }
    for (int p = 0; p < kPins; ++p) {
      char pinname[16];
      std::snprintf(pinname, sizeof pinname, "C%d", p);
      sig* low;
      if (p % 2) {
        // Half of the pins bind through an alias.
        std::snprintf(name, sizeof name, "X%d", p);
        low = findsig(cell, name);
        setsigpin(cell, low, stralloc(pinname));
      } else {
        low = findsig(cell, pinname);
      }
      if (p < kGlobal) {
        test::addsigparm(low, "glob");
        test::connect(u, pinname, global[p]);
      } else {
        std::snprintf(name, sizeof name, "U%d_N%d", i, p);
        test::connect(u, pinname, lookupsig(top, name));
      }
    }
  }
  return top;
}

// The work of merging a design of n instances, counted: the name comparisons
// and the memory asked for, and the visits to the start of each list of the
// top that grows with the instances (the parameters of G0, the prefixes of
// the children, the macros) or that the merge has no need to walk (the
// signals). A walk along one of them for every instance visits its start once
// per instance; the merge itself visits each a few times, however large the
// design. `nowatch` tells why the visits could not be counted.
struct mergework {
  test::workcount work;
  std::vector<std::uint64_t> visits;
  std::string nowatch;
};

mergework mergecounted(int n, network** out) {
  network* top = builddesign(n);
  sig* g0 = lookupsig(top, "G0");
  g0->setrare();  // the field that holds the start of its parameters, from now on
  test::accesscount visits;
  mergework m;
  const bool watched = visits.watch(&g0->rare().sigparms) && visits.watch(&top->prefixes) &&
                       visits.watch(&top->macros) && visits.watch(&top->sigs);
  auto merge = [&] {
    m.work = test::work_of([&] {
      movemac(top, MOVE_UNEXPANDED);
      dobinding(top);
      dohier(top);
    });
  };
  if (watched) {
    m.visits = visits.during(merge);
  } else {
    m.nowatch = visits.why();
    merge();
  }
  *out = top;
  return m;
}

TEST_F(Scale, ManyInstancesOfOneCellMergeInLinearTime) {
  network* top = nullptr;
  test::newrun();
  const mergework small = mergecounted(2500, &top);
  test::newrun();
  const mergework large = mergecounted(10000, &top);
  // Every instance is bound, and each global net holds one copy per instance.
  int parms = 0;
  sig* g0 = lookupsig(top, "G0");
  for (strnode* p = g0->rare().sigparms; p; p = p->next) ++parms;
  EXPECT_EQ(parms, 10000);
  int bound = 0;
  for (sym* s = top->macros; s; s = s->next)
    for (sig* g = s->rare().subnet->sigs; g; g = g->next) bound += g->boundto != nullptr;
  EXPECT_EQ(bound, 10000 * kPins);
  // Four times the design: linear growth gives four times the work, and the
  // visits to the start of each list stay as they were.
  EXPECT_LE(large.work.compares, 6 * small.work.compares) << small.work << "\n" << large.work;
  EXPECT_LT(large.work.bytes, 6 * small.work.bytes) << small.work << "\n" << large.work;
  if (!small.nowatch.empty()) GTEST_SKIP() << small.nowatch;
  EXPECT_EQ(large.visits, small.visits);
}

TEST_F(Scale, ReadingTenThousandInstancesOfOneCellFile) {
  const std::string dir = test::scratch_dir();
  std::string cellfile = "ZEBNET, 4\nPART, 4005\n";
  for (int k = 0; k < 20; ++k) {
    cellfile += "SYM, G" + std::to_string(k) + ", INV\nPIN, I, I, N" + std::to_string(k) +
                "\nPIN, O, O, N" + std::to_string(k + 1) + "\nEND\n";
  }
  cellfile += "EXT, N0, I,\nEXT, N20, O,\nEOF\n";
  test::write_file(dir + "/cell.qel", cellfile);
  std::string topfile = "ZEBNET, 4\nPART, 4005\n";
  for (int i = 0; i < 10000; ++i) {
    topfile += "SYM, U" + std::to_string(i) + ", CELL\nPIN, N0, I, A" + std::to_string(i) +
               "\nPIN, N20, O, A" + std::to_string(i + 1) + "\nEND\n";
  }
  topfile += "EOF\n";
  test::write_file(dir + "/top.qel", topfile);

  options opts{};
  opts.abbrev = 1;
  std::string indir = dir + "/";
  opts.indir = indir.data();
  network* top = nullptr;
  initnetwork(&top);
  double seconds = 0;
  int rc = 0;
  std::string out = test::stdout_of([&] {
    qelfile* fp = nullptr;
    opennet(top, (dir + "/top.qel").c_str(), &fp, &opts);
    ASSERT_NE(fp, nullptr);
    scanner_start(fp);
    readnet(top, fp);
    movemac(top, MOVE_DEFINED);
    qelclose(fp);
    auto t0 = Clock::now();
    rc = readsub(&opts, top, nullptr);
    movemac(top, MOVE_UNEXPANDED);
    dobinding(top);
    dohier(top);
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  });
  ASSERT_EQ(rc, 0) << out.substr(0, 2000);
  int expanded = 0;
  for (sym* s = top->macros; s; s = s->next) expanded += s->rare().subnet != nullptr;
  EXPECT_EQ(expanded, 10000);
  sig* a5 = lookupsig(top, "A5");
  ASSERT_NE(a5, nullptr);
  EXPECT_EQ(a5->dir, 'O');  // an output of U4 drives it
  std::printf("reading and merging 10000 instances of a 20-gate cell: %.1f ms\n", seconds * 1e3);
  RecordProperty("read_merge_ms_10000", std::to_string(seconds * 1e3));
}

}  // namespace
}  // namespace torvask
