// The fast placement of CFG commands against the plain insertion walk, and
// the reader's CFG lists at scale.
#include "reader/cfgorder.h"

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/testutil.h"
#include "common/workcount.h"
#include "netlist/netlist.h"
#include "reader/readtext.h"

namespace torvask {
namespace {

using test::RunTest;

// The same commands inserted by the walk and by the fast placement.
struct Twin {
  std::vector<std::string> texts;
  std::vector<cfg> walked, placed;
  cfg* walkhead = nullptr;
  cfg* fasthead = nullptr;

  explicit Twin(std::vector<std::string> t)
      : texts(std::move(t)), walked(texts.size()), placed(texts.size()) {}

  // Arrival numbers of the list, from its head.
  std::vector<size_t> order(cfg* head, const std::vector<cfg>& pool) const {
    std::vector<size_t> v;
    for (cfg* c = head; c; c = c->next) v.push_back(static_cast<size_t>(c - pool.data()));
    return v;
  }

  // Inserts every command, comparing the two lists now and then.
  void run(cfgorder* o, size_t checks) {
    const size_t every = texts.size() / checks + 1;
    for (size_t i = 0; i < texts.size(); ++i) {
      walked[i].text = texts[i].data();
      placed[i].text = texts[i].data();
      cfg_insert_walk(&walkhead, &walked[i]);
      cfgorder_insert(o, &fasthead, &placed[i]);
      if ((i + 1) % every == 0 || i + 1 == texts.size()) {
        ASSERT_EQ(order(fasthead, placed), order(walkhead, walked)) << "after " << i + 1;
      }
    }
  }
};

// Texts that meet every rule of the comparison often: letter case, digit runs
// with leading zeros, runs that are prefixes of others, equal texts, and
// characters on both sides of the digits.
std::string adversarial(std::mt19937& rng) {
  static const char alphabet[] = "0001129aAbB:~ _\x80";
  std::uniform_int_distribution<int> len(1, 7), pick(0, sizeof alphabet - 2);
  std::string s;
  for (int n = len(rng); n > 0; --n) s += alphabet[pick(rng)];
  return s;
}

// Names with long digit runs (far beyond any integer type) and shared stems.
std::string longruns(std::mt19937& rng) {
  std::uniform_int_distribution<int> zeros(0, 3), digits(0, 30), digit(0, 9), coin(0, 3);
  std::string s = coin(rng) ? "F:" : "f:";
  for (int part = 0; part < 2; ++part) {
    s.append(static_cast<size_t>(zeros(rng)), '0');
    for (int n = digits(rng); n > 0; --n) s += static_cast<char>('0' + digit(rng));
    if (coin(rng)) s += coin(rng) ? "A" : "a";
  }
  return s;
}

TEST(CfgOrder, FastPlacementMatchesTheWalkOnRandomCommands) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> texts;
    const size_t n = seed % 4 == 0 ? 4000 : 600;
    for (size_t i = 0; i < n; ++i) texts.push_back(seed % 2 ? adversarial(rng) : longruns(rng));
    Twin t(std::move(texts));
    cfgorder* o = cfgorder_make();
    t.run(o, 8);
    cfgorder_free(o);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

// Arrival orders that drive the order labels into their tightest corners:
// every command at the front, every one at the end, and always in the middle.
TEST(CfgOrder, FastPlacementMatchesTheWalkAtTheListEnds) {
  std::vector<std::string> down, up, middle;
  for (int i = 0; i < 3000; ++i) {
    down.push_back("A" + std::to_string(3000 - i));
    up.push_back("A" + std::to_string(i));
  }
  for (int i = 0; i < 40; ++i) middle.push_back(i % 2 ? "Z" : "A");
  for (int i = 0; i < 3000; ++i)
    middle.push_back("M" + std::string(static_cast<size_t>(i % 61), 'm'));
  for (auto* texts : {&down, &up, &middle}) {
    Twin t(*texts);
    cfgorder* o = cfgorder_make();
    t.run(o, 4);
    cfgorder_free(o);
  }
}

// A list built before the order takes over is adopted as it stands; a command
// without text goes to the end, as the walk puts it.
TEST(CfgOrder, AdoptedListsAndCommandsWithoutText) {
  std::vector<std::string> first = {"B", "A10", "a9", "C", "b"};
  std::vector<std::string> later = {"A", "a10", "B1", "Z", "0", "b"};
  std::vector<cfg> w(first.size() + later.size() + 1), p(w.size());
  cfg* wh = nullptr;
  cfg* ph = nullptr;
  for (size_t i = 0; i < first.size(); ++i) {
    w[i].text = p[i].text = first[i].data();
    cfg_insert_walk(&wh, &w[i]);
    cfg_insert_walk(&ph, &p[i]);
  }
  cfgorder* o = cfgorder_make();
  for (cfg* c = ph; c; c = c->next) cfgorder_adopt(o, c);
  size_t k = first.size();
  w[k].text = p[k].text = nullptr;
  cfg_insert_walk(&wh, &w[k]);
  cfgorder_insert(o, &ph, &p[k]);
  for (size_t i = 0; i < later.size(); ++i) {
    ++k;
    w[k].text = p[k].text = later[i].data();
    cfg_insert_walk(&wh, &w[k]);
    cfgorder_insert(o, &ph, &p[k]);
  }
  cfgorder_free(o);
  std::vector<long> gotw, gotp;
  for (cfg* c = wh; c; c = c->next) gotw.push_back(c - w.data());
  for (cfg* c = ph; c; c = c->next) gotp.push_back(c - p.data());
  EXPECT_EQ(gotp, gotw);
}

using CfgRead = RunTest;

// Commands for one symbol, then another, then the first again: each keeps the
// walk's order.
TEST_F(CfgRead, InsertingForTwoSymbolsInTurn) {
  sym a{}, b{};
  std::vector<std::string> texts = {"X2", "x10", "A", "0x", "X02", "a", "X1"};
  std::vector<cfg> mine(texts.size() * 2), ref(texts.size() * 2);
  cfg* refa = nullptr;
  cfg* refb = nullptr;
  for (size_t i = 0; i < mine.size(); ++i) {
    mine[i].text = ref[i].text = texts[i / 2].data();
    cfg_insert(i % 2 ? &b : &a, &mine[i]);
    cfg_insert_walk(i % 2 ? &refb : &refa, &ref[i]);
  }
  cfg_release();
  for (auto [got, want] : {std::pair{a.rare().cfgs, refa}, std::pair{b.rare().cfgs, refb}}) {
    for (; got && want; got = got->next, want = want->next)
      EXPECT_EQ(got - mine.data(), want - ref.data());
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(want, nullptr);
  }
}

// Lists that grow past the length where the placement structure takes over
// from the walk, for two symbols in turn, keep the walk's order throughout.
TEST_F(CfgRead, ListsGrowingPastTheWalkKeepTheWalksOrder) {
  std::mt19937 rng(7);
  const char* pieces[] = {"X", "x", "0", "00", "1", "10", "2", "A", "a", ":", "F"};
  for (int round = 0; round < 20; ++round) {
    sym a{}, b{};
    const size_t n = 10 + rng() % 150;
    std::vector<std::string> texts(n);
    for (std::string& t : texts)
      for (int k = 1 + rng() % 4; k > 0; --k) t += pieces[rng() % std::size(pieces)];
    std::vector<cfg> mine(n), ref(n);
    cfg* refa = nullptr;
    cfg* refb = nullptr;
    for (size_t i = 0; i < n; ++i) {
      mine[i].text = ref[i].text = texts[i].data();
      // Long runs for one symbol, now and then a command for the other.
      const bool other = rng() % 8 == 0;
      cfg_insert(other ? &b : &a, &mine[i]);
      cfg_insert_walk(other ? &refb : &refa, &ref[i]);
    }
    cfg_release();
    for (auto [got, want] : {std::pair{a.rare().cfgs, refa}, std::pair{b.rare().cfgs, refb}}) {
      for (; got && want; got = got->next, want = want->next)
        ASSERT_EQ(got - mine.data(), want - ref.data());
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(want, nullptr);
    }
  }
}

// One CLB with tens of thousands of CFG records that each belong at the end
// (the walk's worst case) reads in about linear time. Counted, not timed:
// four times the records take about four times the comparisons (a little
// more, as the numbers get longer; the walk would take sixteen times as
// many), and about four times the memory asked for (a placement structure
// built again and again would take sixteen times as much).
TEST_F(CfgRead, LargeCfgListsReadInLinearTime) {
  auto work = [](int n) {
    std::string text = "ZEBNET, 4\nPART, 4005\nSYM, C1, CLB\n";
    for (int i = 0; i < n; ++i) text += "CFG, F:A" + std::to_string(i) + ":B\n";
    text += "END\nEOF\n";
    test::newrun();
    test::Read r;
    const test::workcount w = test::work_of([&] { r = test::readtext(text); });
    EXPECT_EQ(r.rc, 0);
    int count = 0;
    for (cfg* c = r.net->syms->rare().cfgs; c; c = c->next) ++count;
    EXPECT_EQ(count, n);
    EXPECT_STREQ(r.net->syms->rare().cfgs->text, "F:A0:B");
    return w;
  };
  const test::workcount small = work(15000), large = work(60000);
  ASSERT_GT(small.compares, 15000u);  // at least one per record
  EXPECT_LT(large.compares, 6 * small.compares) << small << "\n" << large;
  EXPECT_LT(large.bytes, 6 * small.bytes) << small << "\n" << large;
}

}  // namespace
}  // namespace torvask
