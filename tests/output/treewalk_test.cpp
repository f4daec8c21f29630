// The writer's walk over the tree: names under the prefix of the way down and
// back up, and the HIERG records of the networks that got an id.
#include <gtest/gtest.h>

#include <string>

#include "merge/binding.h"
#include "merge/hier.h"
#include "output/outtest.h"

namespace torvask {
namespace {

class TreeWalkTest : public test::OutTest {
 protected:
  sig* flagged(network* net, const char* name) {
    sig* g = findsig(net, name);
    g->lflag = 1;
    return g;
  }
};

TEST_F(TreeWalkTest, NamesFollowTheWayDownAndBackUp) {
  sym* t1 = addsym(top, "T1", "INV");
  sig* n = flagged(top, "N");
  addpin(t1, "O", 'O', n);
  network* u3 = expand(top, "U3", "C3", "c3.qel");
  network* u1 = expand(top, "U1", "C1", "c1.qel");  // head of macros: walked first
  sym* g1 = addsym(u1, "G1", "AND");
  bindsigs(top, n, u1, findsig(u1, "A"));
  addpin(g1, "I", 'I', findsig(u1, "A"));
  sig* m = flagged(u1, "M");
  network* u2 = expand(u1, "U2", "C2", "c2.qel");
  sym* g2 = addsym(u2, "G2", "AND");
  bindsigs(u1, m, u2, findsig(u2, "X"));  // bound to a signal two levels up
  addpin(g2, "I", 'I', findsig(u2, "X"));
  addpin(g2, "O", 'O', flagged(u2, "Q"));
  // A signal bound into another branch: its prefix is not on the way down.
  sym* g3 = addsym(u3, "G3", "BUF");
  bindsigs(u1, m, u3, findsig(u3, "K"));
  addpin(g3, "I", 'I', findsig(u3, "K"));
  addpin(g3, "O", 'O', flagged(u3, "Z"));
  dohier(top);

  int count = 0;
  EXPECT_EQ(test::render([&](outbuf* fp) { writenet(fp, &opts, top, &count, nullptr); }),
            "SYM, T1, INV\nPIN, O, O, N\nEND\n"
            "SYM, U1/G1, AND\nPIN, I, I, N\nEND\n"
            "SYM, U1/U2/G2, AND\nPIN, I, I, U1/M\nPIN, O, O, U1/U2/Q\nEND\n"
            "SIG, U1/U2/Q, L\n"
            "SIG, U1/M, L\n"
            "SYM, U3/G3, BUF\nPIN, I, I, U1/M\nPIN, O, O, U3/Z\nEND\n"
            "SIG, U3/Z, L\n"
            "SIG, N, L\n");
  EXPECT_EQ(count, 4);
}

// A chain top -> A -> B -> C, and D beside A; each network's own record names
// the id of its nearest ancestor that has one.
TEST_F(TreeWalkTest, OwnHiergRecordsOnlyForNetworksWithAnId) {
  struct Case {
    const char* what;
    int a, b, c, d;
    const char* want;
  } cases[] = {
      {"every network numbered", 3, 2, 1, 4,
       "HIERG, 1, TC, C, c.qel, 2\nHIERG, 2, TB, B, b.qel, 3\nHIERG, 3, TA, A, a.qel, 0\n"
       "HIERG, 4, TD, D, d.qel, 0\n"},
      {"ids ran out above B", -1, 1023, 1022, -1,
       "HIERG, 1022, TC, C, c.qel, 1023\nHIERG, 1023, TB, B, b.qel, 0\n"},
      {"a level without id between two with", 7, -1, 5, -1,
       "HIERG, 5, TC, C, c.qel, 7\nHIERG, 7, TA, A, a.qel, 0\n"},
      {"no id at all", -1, -1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    top->hierid = 0;
    network* d = expand(top, "D", "TD", "d.qel");
    network* a = expand(top, "A", "TA", "a.qel");
    network* b = expand(a, "B", "TB", "b.qel");
    network* cn = expand(b, "C", "TC", "c.qel");
    a->hierid = c.a;
    b->hierid = c.b;
    cn->hierid = c.c;
    d->hierid = c.d;
    EXPECT_EQ(test::render([&](outbuf* fp) { writehierg(fp, top); }), c.want) << c.what;
    // Called on a lower network, the walk starts from the id above it.
    if (c.b < 0 && c.a > 0) {
      EXPECT_EQ(test::render([&](outbuf* fp) { writehierg(fp, b); }), "HIERG, 5, TC, C, c.qel, 7\n")
          << c.what;
    }
  }
}

}  // namespace
}  // namespace torvask
