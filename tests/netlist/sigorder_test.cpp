#include <random>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/xstr.h"

namespace torvask {
namespace {

class SigOrderTest : public test::RunTest {};

std::vector<std::string> names_of(const network* net) {
  std::vector<std::string> v;
  for (const sig* s = net->sigs; s; s = s->next) v.push_back(s->name);
  return v;
}

// The list the plain insertion walk gives, with findsig's rule that a name
// equal under fstrcmp to a listed one is not added again.
std::vector<std::string> walk_order(const std::vector<std::string>& names) {
  network* net = initnetwork(nullptr);
  for (const std::string& n : names) {
    bool seen = false;
    for (sig* s = net->sigs; s && !seen; s = s->next) seen = fstrcmp(s->name, n.c_str()) == 0;
    if (seen) continue;
    sig* s = alocT<sig>();
    s->name = stralloc(n.c_str());
    sigs_insert_walk(net, s);
  }
  return names_of(net);
}

std::vector<std::string> findsig_order(const std::vector<std::string>& names) {
  network* net = initnetwork(nullptr);
  for (const std::string& n : names) findsig(net, n.c_str());
  return names_of(net);
}

TEST_F(SigOrderTest, NonTransitiveNamesFollowArrivalOrder) {
  // N102 < N16 < N81 but N102 > N81: the order depends on the arrival order.
  std::vector<std::string> a = {"N16", "N81", "N102"};
  std::vector<std::string> b = {"N102", "N81", "N16"};
  EXPECT_EQ(walk_order(a), (std::vector<std::string>{"N102", "N81", "N16"}));
  EXPECT_EQ(walk_order(b), (std::vector<std::string>{"N16", "N102", "N81"}));
  EXPECT_EQ(findsig_order(a), walk_order(a));
  EXPECT_EQ(findsig_order(b), walk_order(b));
}

TEST_F(SigOrderTest, DescendingNaturalOrder) {
  EXPECT_EQ(findsig_order({"A2", "A10", "a1", "B", "A"}),
            (std::vector<std::string>{"B", "A10", "A2", "a1", "A"}));
}

std::string adversarial_name(std::mt19937& r) {
  static const char* const pieces[] = {"N", "n", "D<", ">", "a", "B", "/", "_", "AB", "x", "Z", "["};
  static const char* const numbers[] = {"0", "1", "2", "9", "10", "16", "19", "81", "100", "102",
                                        "1000", "1001", "191", "99"};
  std::string s;
  int parts = 1 + int(r() % 4);
  for (int i = 0; i < parts; ++i) {
    int t = int(r() % 100);
    if (t < 45) {
      s += numbers[r() % 14];
    } else if (t < 55) {
      s += std::string(1 + r() % 2, '0') + std::to_string(r() % 31);
    } else if (t < 60) {
      for (int k = 0; k < 20; ++k) s += char('0' + r() % 10);  // beyond 64 bits
    } else {
      s += pieces[r() % 12];
    }
  }
  return s;
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnAdversarialNames) {
  for (unsigned seed : {1u, 2u, 3u, 17u, 4242u}) {
    std::mt19937 r(seed);
    // Many small sets (every shape of interaction) and one large one.
    for (int trial = 0; trial < 300; ++trial) {
      std::vector<std::string> names;
      int n = 1 + int(r() % 40);
      for (int i = 0; i < n; ++i) names.push_back(adversarial_name(r));
      ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed << " trial " << trial;
    }
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back(adversarial_name(r));
    ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed;
  }
}

TEST_F(SigOrderTest, SettledNetworkThatMakesSignalsAgainKeepsTheWalkOrder) {
  // A network given up as complete and then filled further: the placement
  // structure is rebuilt from the list each time.
  std::mt19937 r(99);
  std::vector<std::string> names;
  network* net = initnetwork(nullptr);
  for (int turn = 0; turn < 200; ++turn) {
    int run = 1 + int(r() % 12);
    for (int i = 0; i < run; ++i) {
      names.push_back(adversarial_name(r));
      findsig(net, names.back().c_str());
    }
    sigs_settle(net);
    // A lookup of an existing name never disturbs the order.
    findsig(net, names.front().c_str());
  }
  EXPECT_EQ(names_of(net), walk_order(names));
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnDigitHeavyNames) {
  // Mostly digit runs over a tiny alphabet, with leading zeros and prefixes of
  // one another, so that the run comparisons dominate.
  for (unsigned seed : {5u, 6u, 7u}) {
    std::mt19937 r(seed);
    std::vector<std::string> names;
    for (int i = 0; i < 4000; ++i) {
      std::string s;
      int len = 1 + int(r() % 8);
      for (int k = 0; k < len; ++k) {
        int t = int(r() % 10);
        s += t < 7 ? char('0' + r() % 4) : (t < 9 ? 'a' : 'A');
      }
      names.push_back(s);
    }
    ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed;
  }
}

TEST_F(SigOrderTest, RelabellingKeepsOrderOnLongRuns) {
  // Ascending arrival inserts at the head, descending at the tail, and
  // interleaved names keep splitting the same gap.
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("S" + std::to_string(i));
  for (int i = 6000; i > 3000; --i) names.push_back("S" + std::to_string(i));
  for (int i = 0; i < 200; ++i) names.push_back("S1000_" + std::to_string(i));
  for (int i = 0; i < 200; ++i) names.push_back("S1000_" + std::string(i + 1, 'z'));
  ASSERT_EQ(findsig_order(names), walk_order(names));
}

TEST_F(SigOrderTest, ListFilledWithoutIndexIsTakenOver) {
  network* net = initnetwork(nullptr);
  for (const char* n : {"N16", "N81", "N102", "b"}) {
    sig* s = alocT<sig>();
    s->name = stralloc(n);
    sigs_insert_walk(net, s);
  }
  sig* n81 = net->sigs->next;
  ASSERT_STREQ(n81->name, "N81");
  EXPECT_EQ(lookupsig(net, "n81"), n81);
  findsig(net, "N9");
  findsig(net, "c");
  EXPECT_EQ(names_of(net), walk_order({"N16", "N81", "N102", "b", "N9", "c"}));
}

}  // namespace
}  // namespace torvask
