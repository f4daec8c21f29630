#include "support/namemap.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "support/xstr.h"

namespace torvask {
namespace {

// Values are handles 1..n into a table of names, as the name table and the
// directory listings use the map.
struct NameTable {
  std::vector<std::string> names;
  std::uint32_t add(const std::string& n) {
    names.push_back(n);
    return static_cast<std::uint32_t>(names.size());
  }
  const char* operator()(std::uint32_t v) const { return names[v - 1].c_str(); }
};

struct KeyOf {
  const NameTable* table;
  const char* operator()(std::uint32_t v) const { return (*table)(v); }
};

using Map = namemap<std::uint32_t, KeyOf>;

TEST(NameMap, KeysAreTheFoldedNames) {
  // Equal keys are exactly the names fstrcmp calls equal.
  NameTable t;
  Map m(KeyOf{&t});
  const char* held[] = {"abc", "N16", "a1", "", "\xC4x", "A_B"};
  for (const char* n : held) m.insert(t.add(n));
  struct Case {
    const char* probe;
    const char* found;  // null: absent
  } cases[] = {
      {"ABC", "abc"},
      {"aBc", "abc"},
      {"n16", "N16"},
      {"A1", "a1"},
      {"", ""},
      {"a_b", "A_B"},
      {"\xC4X", "\xC4x"},
      {"a01", nullptr},  // equal digit values are not equal
                         // names
      {"N016", nullptr},
      {"ab", nullptr},
      {"abcd", nullptr},
      {"\xE4x", nullptr},  // only ASCII
                           // folds
      {"A-B", nullptr},
  };
  for (const Case& c : cases) {
    std::uint32_t v = m.find(c.probe);
    if (!c.found) {
      EXPECT_EQ(v, 0u) << c.probe;
    } else {
      ASSERT_NE(v, 0u) << c.probe;
      EXPECT_STREQ(t(v), c.found) << c.probe;
      EXPECT_EQ(fstrcmp(c.probe, c.found), 0) << c.probe;
    }
  }
}

TEST(NameMap, SmallUntilFilledAndGrowsWithinLoad) {
  NameTable t;
  Map m(KeyOf{&t});
  EXPECT_EQ(m.bytes(), 0u);  // nothing held before the first entry
  EXPECT_EQ(m.find("x"), 0u);
  EXPECT_FALSE(m.erase(1, 0));
  for (const char* n : {"a", "b", "c"}) m.insert(t.add(n));
  EXPECT_LE(m.bytes(), 8 * 16u);  // a three-name index is a few slots
  std::size_t last = m.capacity();
  for (int i = 0; i < 100000; ++i) {
    m.insert(t.add("Sig" + std::to_string(i)));
    std::size_t cap = m.capacity();
    ASSERT_EQ(cap & (cap - 1), 0u);
    ASSERT_LE(m.size() * 4, cap * 3) << "at " << i;  // at most three quarters full
    ASSERT_TRUE(cap == last || cap == 2 * last);
    last = cap;
  }
  EXPECT_EQ(m.size(), 100003u);
  for (int i = 0; i < 100000; i += 7) {
    std::uint32_t v = m.find(("SIG" + std::to_string(i)).c_str());
    ASSERT_NE(v, 0u) << i;
    ASSERT_EQ(t.names[v - 1], "Sig" + std::to_string(i));
    ASSERT_EQ(m.find(("sig" + std::to_string(i) + "x").c_str()), 0u);
  }
  EXPECT_EQ(m.find("SIG100000"), 0u);
  // Reserving ahead grows once, never shrinks.
  Map r(KeyOf{&t});
  r.reserve(1000);
  std::size_t cap = r.capacity();
  EXPECT_GE(cap * 3, 4000u);
  for (std::uint32_t v = 1; v <= 1000; ++v) r.insert(v);
  EXPECT_EQ(r.capacity(), cap);
  r.reserve(10);
  EXPECT_EQ(r.capacity(), cap);
}

TEST(NameMap, CollidingHashesStillCompareNames) {
  // Every name under one hash whose home is the last slot of any table: the
  // run of entries wraps round the end, and each growth moves it whole.
  NameTable t;
  Map m(KeyOf{&t});
  const std::uint32_t h = 0xFFFFFFFFu;
  std::vector<std::uint32_t> vals;
  for (int i = 0; i < 40; ++i) {
    vals.push_back(t.add("c" + std::to_string(i)));
    m.insert(vals.back(), h);
  }
  for (int i = 0; i < 40; ++i) ASSERT_EQ(m.find(("C" + std::to_string(i)).c_str(), h), vals[i]);
  EXPECT_EQ(m.find("c40", h), 0u);
  EXPECT_EQ(m.find("c1", foldhash("c1")), 0u);  // the probe's own hash leads elsewhere
  // Taking entries out of the middle and the ends of the wrapped run leaves
  // every other one reachable.
  for (int i : {0, 17, 39, 5, 6, 20}) ASSERT_TRUE(m.erase(vals[i], h)) << i;
  EXPECT_FALSE(m.erase(vals[17], h));
  for (int i = 0; i < 40; ++i) {
    bool gone = i == 0 || i == 17 || i == 39 || i == 5 || i == 6 || i == 20;
    EXPECT_EQ(m.find(("c" + std::to_string(i)).c_str(), h), gone ? 0u : vals[i]) << i;
  }
  EXPECT_EQ(m.size(), 34u);
}

TEST(NameMap, EqualNamesKeepTheirOrder) {
  // Several values under equal names: a look-up gives the first inserted,
  // through growth and removals; emplace keeps the first.
  NameTable t;
  Map m(KeyOf{&t});
  const std::uint32_t h = 0xFFFFFFFFu;  // the run wraps round the table end
  std::uint32_t first = t.add("dup"), second = t.add("DUP"), third = t.add("Dup");
  for (int i = 0; i < 6; ++i) m.insert(t.add("w" + std::to_string(i)), h);
  m.insert(first, h);
  m.insert(second, h);
  for (int i = 6; i < 30; ++i) m.insert(t.add("w" + std::to_string(i)), h);  // grows
  m.insert(third, h);
  EXPECT_EQ(m.find("dUp", h), first);
  EXPECT_EQ(m.emplace(t.add("DuP"), h), first);
  EXPECT_EQ(m.size(), 33u);
  ASSERT_TRUE(m.erase(first, h));  // that value itself, not another "dup"
  EXPECT_EQ(m.find("dup", h), second);
  ASSERT_TRUE(m.erase(third, h));
  EXPECT_EQ(m.find("dup", h), second);
  ASSERT_TRUE(m.erase(second, h));
  EXPECT_EQ(m.find("dup", h), 0u);
  // With the name's own hash, emplace adds a new name once.
  std::uint32_t n = t.add("New");
  EXPECT_EQ(m.emplace(n), n);
  EXPECT_EQ(m.emplace(t.add("NEW")), n);
  EXPECT_EQ(m.find("new"), n);
}

TEST(NameMap, RandomUseMatchesAMultiset) {
  // Inserts and removals under a hash squeezed to a few values, so that runs
  // are long and wrap, against a plain multimap of the folded names.
  NameTable t;
  for (int i = 0; i < 400; ++i) t.add((i % 2 ? "K" : "k") + std::to_string(i % 150));
  auto squeezed = [&](std::uint32_t v) { return foldhash(t(v)) % 7 * 0x9E3779B1u; };
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    Map m(KeyOf{&t});
    std::multimap<std::string, std::uint32_t> ref;  // folded name -> value, insertion order
    for (int step = 0; step < 3000; ++step) {
      std::uint32_t v = rng() % 400 + 1;
      auto same = ref.equal_range(foldkey(t(v)));
      auto held = std::find_if(same.first, same.second, [&](auto& e) { return e.second == v; });
      if (rng() % 3 && held == same.second) {
        m.insert(v, squeezed(v));
        ref.emplace_hint(same.second, foldkey(t(v)), v);
      } else {
        ASSERT_EQ(m.erase(v, squeezed(v)), held != same.second);
        if (held != same.second) ref.erase(held);
      }
      ASSERT_EQ(m.size(), ref.size());
      std::uint32_t probe = rng() % 400 + 1;
      auto it = ref.lower_bound(foldkey(t(probe)));  // the first of equal names
      bool held_probe = it != ref.end() && it->first == foldkey(t(probe));
      ASSERT_EQ(m.find(t(probe), squeezed(probe)), held_probe ? it->second : 0u)
          << "round " << round << " step " << step;
    }
    // At the end every name held still gives the first of its values.
    for (auto it = ref.begin(); it != ref.end(); it = ref.upper_bound(it->first))
      ASSERT_EQ(m.find(it->first.c_str(), squeezed(it->second)), it->second);
  }
}

TEST(NameMap, ClearAndMoveGiveTheTableBack) {
  NameTable t;
  Map m(KeyOf{&t});
  for (int i = 0; i < 100; ++i) m.insert(t.add("n" + std::to_string(i)));
  Map moved(std::move(m));
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.bytes(), 0u);
  EXPECT_EQ(m.find("n1"), 0u);
  EXPECT_NE(moved.find("N1"), 0u);
  moved.clear();
  EXPECT_EQ(moved.bytes(), 0u);
  EXPECT_EQ(moved.find("n1"), 0u);
  std::uint32_t v = t.add("again");
  moved.insert(v);  // usable again after a clear
  EXPECT_EQ(moved.find("AGAIN"), v);
  EXPECT_EQ(moved.size(), 1u);
}

}  // namespace
}  // namespace torvask
