#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "common/walkref.h"
#include "netlist/netlist.h"
#include "netlist/sigorder.h"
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

// The list the plain insertion walk gives.
std::vector<std::string> walk_order(const std::vector<std::string>& names) {
  return names_of(test::walk_network(names));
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
  static const char* const pieces[] = {"N", "n", "D<", ">", "a", "B",
                                       "/", "_", "AB", "x", "Z", "["};
  static const char* const numbers[] = {"0",  "1",   "2",   "9",    "10",   "16",  "19",
                                        "81", "100", "102", "1000", "1001", "191", "99"};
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

// Every name placed through the placement structure alone (names equal under
// case folding too, as a list filled by other means may hold them) next to
// the plain walk over the same names.
struct BothOrders {
  std::vector<std::string> fast, walk;
  std::size_t bytes = 0;  // held by the placement structure at the end
};

BothOrders both_orders(const std::vector<std::string>& names) {
  network* fastnet = initnetwork(nullptr);
  network* walknet = initnetwork(nullptr);
  sigorder* o = sigorder_make();
  for (const std::string& n : names) {
    sig* a = alocT<sig>();
    a->name = stralloc(n.c_str());
    sigorder_insert(o, &fastnet->sigs, a);
    sig* b = alocT<sig>();
    b->name = stralloc(n.c_str());
    sigs_insert_walk(walknet, b);
  }
  BothOrders r;
  r.bytes = sigorder_bytes(o);
  sigorder_free(o);
  r.fast = names_of(fastnet);
  r.walk = names_of(walknet);
  return r;
}

std::string digits(std::mt19937& r, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += char('0' + r() % 10);
  return s;
}

// One small edit of s with characters from `alphabet`: a character changed,
// zeros put in, the name cut short or made longer, a piece taken out, or the
// letter case of some letters turned.
std::string mutate(std::mt19937& r, std::string s, const std::string& alphabet) {
  std::size_t p = r() % (s.size() + 1);
  switch (s.empty() ? 3 : r() % 6) {
    case 0:
      if (p < s.size()) s[p] = alphabet[r() % alphabet.size()];
      break;
    case 1: s.insert(p, std::string(1 + r() % 3, '0')); break;
    case 2: s.resize(p); break;
    case 3:
      for (int i = 0, n = 1 + int(r() % 5); i < n; ++i) s += alphabet[r() % alphabet.size()];
      break;
    case 4:
      if (p < s.size()) s.erase(p, 1 + r() % 3);
      break;
    default:
      for (char& c : s)
        if (r() % 3 == 0 && std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
  }
  return s;
}

// Names grown from a few roots by small edits: they share long prefixes and
// differ in zeros, digits, length and letter case.
std::vector<std::string> edited_names(std::mt19937& r, const std::vector<std::string>& roots,
                                      const std::string& alphabet, int count) {
  std::vector<std::string> v = roots;
  while (int(v.size()) < count) {
    std::string s = v[r() % v.size()];
    for (int i = 0, n = 1 + int(r() % 3); i < n; ++i) s = mutate(r, s, alphabet);
    v.push_back(s);
  }
  return v;
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnEditedNames) {
  // Small alphabets with many zeros: runs that differ only in leading zeros,
  // zeros inside runs, names that are prefixes of one another, equal names.
  struct Family {
    const char* alphabet;
    std::size_t rootlen;
    int count;
  };
  const Family families[] = {
      {"0001a", 8, 40}, {"00012A.", 8, 40},    {"0123456789", 8, 400}, {"001b", 12, 400},
      {"0a1", 60, 200}, {"00000001", 30, 200}, {"10", 60, 400},        {"09aZ_", 20, 400},
  };
  for (unsigned seed = 1; seed <= 60; ++seed) {
    for (const Family& fam : families) {
      std::mt19937 r(seed);
      const std::string alphabet = fam.alphabet;
      std::vector<std::string> roots;
      for (int i = 0, n = 1 + int(r() % 4); i < n; ++i) {
        std::string s;
        for (std::size_t k = 0, len = r() % (fam.rootlen + 1); k < len; ++k)
          s += alphabet[r() % alphabet.size()];
        roots.push_back(s);
      }
      const int count = 1 + int(r() % fam.count);
      std::vector<std::string> names = edited_names(r, roots, alphabet, count);
      ASSERT_EQ(findsig_order(names), walk_order(names)) << fam.alphabet << " seed " << seed;
    }
  }
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnEqualNamesKeptTwice) {
  // A list filled by other means may hold names equal under case folding;
  // a new equal name goes before the first of them, like any name that is
  // not lower.
  std::mt19937 r(31);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    std::string s = i && r() % 2 ? names[r() % names.size()] : adversarial_name(r);
    for (char& c : s)
      if (r() % 2 && std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
    names.push_back(s);
  }
  BothOrders b = both_orders(names);
  EXPECT_EQ(b.fast, b.walk);
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnLongDigitRuns) {
  // Runs of hundreds of digits, far beyond any integer: equal lengths that
  // differ late, the same digits behind different numbers of zeros, runs cut
  // or extended by one digit.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 r(seed);
    std::vector<std::string> roots = {digits(r, 900), "N" + digits(r, 700) + "_" + digits(r, 300),
                                      std::string(400, '0') + digits(r, 500)};
    std::vector<std::string> names = edited_names(r, roots, "0123456789", 250);
    for (int i = 0; i < 50; ++i)
      names.push_back(std::string(r() % 5, '0') + names[r() % names.size()]);
    BothOrders b = both_orders(names);
    ASSERT_EQ(b.fast, b.walk) << "seed " << seed;
    ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed;
  }
}

TEST_F(SigOrderTest, FastOrderEqualsWalkBehindLongSharedPrefixes) {
  // A prefix of 2000 characters with digit runs of its own; the names leave
  // it at its end or inside its runs.
  std::mt19937 r(77);
  std::string prefix;
  while (prefix.size() < 2000) prefix += (r() % 2 ? "Ab/" : "") + digits(r, 1 + r() % 40);
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    std::size_t cut = prefix.size() - r() % 60;
    names.push_back(prefix.substr(0, cut) + adversarial_name(r));
  }
  BothOrders b = both_orders(names);
  EXPECT_EQ(b.fast, b.walk);
  EXPECT_EQ(findsig_order(names), walk_order(names));
}

TEST_F(SigOrderTest, FastOrderEqualsWalkOnZeroBranchesAlongALongRun) {
  // A '0' leaves a run of ones at every depth; the digits after it spell the
  // value of the run it leaves, or one digit fewer, or end in a larger digit,
  // so every branch needs the full digit comparison.
  const std::size_t L = 300;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < L; ++k) {
    std::string base = std::string(k, '1') + "0" + std::string(L - k - 1, '1');
    names.push_back(base + (k % 3 == 0 ? "2" : k % 3 == 1 ? "" : "1"));
    names.push_back(std::string(k, '0') + std::string(L - k, '1') + "x");
  }
  for (std::size_t j = 0; j < 40; ++j) {
    names.push_back(std::string(L - j % 3, '1') + "a" + std::to_string(j));
    names.push_back(std::string(j, '0') + std::string(L, '1'));
  }
  BothOrders b = both_orders(names);
  EXPECT_EQ(b.fast, b.walk);
}

TEST_F(SigOrderTest, NamesAtTheHeadThenOutOfPlaceKeepTheWalkOrder) {
  // Long stretches of names that go to the head (rising names, equal names
  // in another letter case, names equal in value behind more zeros), broken
  // by names that go elsewhere; the tree is built at the first of those and
  // must then hold every signal listed before.
  struct Shape {
    const char* what;
    std::vector<std::string> (*make)(std::mt19937&);
  };
  const Shape shapes[] = {
      {"rising numbers, one stray",
       [](std::mt19937& r) {
         std::vector<std::string> v;
         for (int i = 0; i < 300; ++i) v.push_back("N" + std::to_string(i));
         v.push_back("N" + std::to_string(r() % 300) + "_x");
         for (int i = 300; i < 600; ++i) v.push_back("N" + std::to_string(i));
         return v;
       }},
      {"bus members, then the bus again out of order",
       [](std::mt19937& r) {
         std::vector<std::string> v;
         for (int i = 0; i < 64; ++i) v.push_back("D<" + std::to_string(i) + ">");
         for (int i = 0; i < 64; ++i) v.push_back("d<" + std::to_string(r() % 128) + ">");
         return v;
       }},
      {"stretches of rising names between random ones",
       [](std::mt19937& r) {
         std::vector<std::string> v;
         for (int turn = 0; turn < 40; ++turn) {
           const std::string stem = adversarial_name(r);
           for (int i = 0, n = int(r() % 20); i < n; ++i) v.push_back(stem + std::to_string(i));
           v.push_back(adversarial_name(r));
         }
         return v;
       }},
      {"names that compare equal to the head",
       [](std::mt19937& r) {
         std::vector<std::string> v;
         for (int i = 0; i < 200; ++i) {
           std::string s = "A" + std::string(r() % 3, '0') + std::to_string(i / 3);
           if (r() % 2) s[0] = 'a';
           v.push_back(s);
         }
         return v;
       }},
  };
  for (const Shape& shape : shapes) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::mt19937 r(seed);
      const std::vector<std::string> names = shape.make(r);
      ASSERT_EQ(findsig_order(names), walk_order(names)) << shape.what << " seed " << seed;
      BothOrders b = both_orders(names);
      ASSERT_EQ(b.fast, b.walk) << shape.what << " seed " << seed;
    }
  }
}

TEST_F(SigOrderTest, DigitBranchesOfMixedRunLengthsKeepTheWalkOrder) {
  // Numbers of every length behind shared digit prefixes, in random order:
  // a branch's earliest signal may have a longer run than a later one, so
  // the shortest run below a branch and that of its earliest signal differ.
  // In the larger set, names also change what a node keeps for run ends
  // longer than their own.
  const struct {
    unsigned seed;
    int count;
  } sets[] = {{11, 5000}, {12, 5000}, {13, 5000}, {14, 5000}, {25, 10000}};
  for (const auto [seed, count] : sets) {
    std::mt19937 r(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const int len = 1 + int(r() % 7);
      std::string s = r() % 4 ? "N1" : "N";
      for (int k = 0; k < len; ++k) s += char('0' + (k == 0 ? 1 + r() % 9 : r() % 10));
      if (r() % 5 == 0) s += "_" + std::to_string(r() % 30);
      names.push_back(s);
    }
    ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed;
  }
}

// A number of 1 to maxlen digits without leading zeros.
std::string number(std::mt19937& r, int maxlen) {
  std::string s(1, char('1' + r() % 9));
  for (int k = 1, n = 1 + int(r() % maxlen); k < n; ++k) s += char('0' + r() % 10);
  return s;
}

// Numbers of many lengths below shared stems, so that one node sees digit
// runs ending at many places (more than a node keeps together, and every
// count below), in arrival orders that make the nodes gain their children
// one by one, all at once or shuffled.
TEST_F(SigOrderTest, DigitRunsOfManyLengthsKeepTheWalkOrder) {
  struct Family {
    const char* what;
    std::string (*make)(std::mt19937&, int);
  };
  const Family families[] = {
      {"stem and numbers of 1 to 12 digits",
       [](std::mt19937& r, int) { return "N" + number(r, 12); }},
      {"stem and numbers of 1 to 6 digits, or a non-digit after the stem",
       [](std::mt19937& r, int) {
         static const char* const after[] = {"_", "x", "$", "/"};
         return r() % 4 ? "N" + number(r, 6) + (r() % 3 ? "" : "_1")
                        : "N" + std::string(after[r() % 4]) + number(r, 3);
       }},
      {"two numbers, letter case and a tail after the run",
       [](std::mt19937& r, int) {
         std::string s = (r() % 2 ? "a" : "A") + number(r, 10);
         if (r() % 2) s += r() % 2 ? "_" + number(r, 4) : "x";
         return s;
       }},
      {"hierarchical names with leading zeros",
       [](std::mt19937& r, int) {
         std::string s;
         for (const char* part : {"U", "/U", "/N"})
           s += part + std::string(r() % 5 == 0 ? 1 + r() % 2 : 0, '0') + number(r, 4);
         if (r() % 4 == 0)
           for (char& c : s)
             if (std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
         return s;
       }},
      {"digits only, prefixes of one another",
       [](std::mt19937& r, int i) {
         std::string s = number(r, 9);
         return i % 3 ? s : s.substr(0, 1 + r() % s.size());
       }},
  };
  for (const Family& fam : families) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      std::mt19937 r(seed);
      std::vector<std::string> names;
      for (int i = 0; i < 1500; ++i) names.push_back(fam.make(r, i));
      std::vector<std::string> byrun = names;  // short runs first, then long ones
      std::stable_sort(byrun.begin(), byrun.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size();
      });
      std::vector<std::string> longfirst(byrun.rbegin(), byrun.rend());
      for (const auto* order : {&names, &byrun, &longfirst}) {
        ASSERT_EQ(findsig_order(*order), walk_order(*order)) << fam.what << " seed " << seed;
        BothOrders b = both_orders(*order);
        ASSERT_EQ(b.fast, b.walk) << fam.what << " seed " << seed;
      }
    }
  }
}

TEST_F(SigOrderTest, DigitChildrenArrivingLateKeepTheWalkOrder) {
  // Many names below the children 1 and 9 of a node before its other digit
  // children arrive (so that what the node keeps for them is gathered from
  // the names already below: runs of up to 6, or of up to 12 digits), then
  // names that land between them, and names that leave the node by a
  // non-digit.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 r(seed);
    const int maxlen = seed % 2 ? 12 : 6;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
      names.push_back("Q" + std::string(1, r() % 2 ? '1' : '9') + number(r, maxlen));
    for (char c = '2'; c <= '8'; ++c)
      for (int i = 0, n = 1 + int(r() % 30); i < n; ++i)
        names.push_back("Q" + std::string(1, c) + std::to_string(r() % 1000));
    for (int i = 0; i < 300; ++i) names.push_back("Q" + number(r, maxlen));
    // Then names that leave the node by a non-digit, among names that are
    // lower than every digit branch but theirs.
    static const char* const tails[] = {"_", "a", "Z", "$", ""};
    for (int i = 0; i < 300; ++i) {
      const std::string tail = tails[r() % 5] + number(r, 3);
      names.push_back(r() % 2 ? "Q" + tail : "Q1" + tail.substr(0, r() % 3));
    }
    ASSERT_EQ(findsig_order(names), walk_order(names)) << "seed " << seed;
    BothOrders b = both_orders(names);
    ASSERT_EQ(b.fast, b.walk) << "seed " << seed;
  }
}

TEST_F(SigOrderTest, MemoryStaysLinearInTheNames) {
  // Thousands of long names: a few words per signal plus a few bytes per
  // character, never a node or a table per character of every name.
  std::mt19937 r(5);
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back(digits(r, 1000));
  const std::string shared = digits(r, 1500);
  for (int i = 0; i < 200; ++i)
    names.push_back(shared + std::string(r() % 8, '0') + digits(r, 500));
  for (int i = 0; i < 200; ++i)
    names.push_back("N" + std::string(r() % 1000, '0') + digits(r, 1000));
  for (int i = 0; i < 500; ++i) {
    std::string s;
    while (s.size() < 2000) s += (r() % 2 ? "Ab" : "x") + std::to_string(r() % 100000);
    names.push_back(s);
  }
  std::size_t total = 0;
  for (const std::string& n : names) total += n.size();
  BothOrders b = both_orders(names);
  EXPECT_EQ(b.fast, b.walk);
  EXPECT_LE(b.bytes, 192 * names.size() + total) << "for " << total << " characters";
}

}  // namespace
}  // namespace torvask
