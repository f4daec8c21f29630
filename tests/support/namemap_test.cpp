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

// Inserts and removals under a hash squeezed to a few values, so that runs
// are long and wrap, against a plain multimap of the folded names. A map
// made by `make` starts each round.
template <class M, class Make>
void randomuse(Make make) {
  NameTable t;
  for (int i = 0; i < 400; ++i) t.add((i % 2 ? "K" : "k") + std::to_string(i % 150));
  auto squeezed = [&](std::uint32_t v) { return foldhash(t(v)) % 7 * 0x9E3779B1u; };
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    M m = make(KeyOf{&t});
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

TEST(NameMap, RandomUseMatchesAMultiset) {
  randomuse<Map>([](KeyOf k) { return Map(k); });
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

// A map that keeps the texts of names up to 20 bytes once its table is big,
// with a key that counts the names it reads.
struct CountingKey {
  const NameTable* table;
  int* reads;
  const char* operator()(std::uint32_t v) const {
    ++*reads;
    return (*table)(v);
  }
};
using TextMap = namemap<std::uint32_t, CountingKey, 20>;

// Room for a table big enough to keep texts.
constexpr std::size_t TEXT_ENTRIES = TEXT_SLOTS / 4 * 3;

TEST(NameMapTexts, RandomUseMatchesAMultiset) {
  int reads = 0;
  randomuse<TextMap>([&](KeyOf k) {
    TextMap m(CountingKey{k.table, &reads});
    m.reserve(TEXT_ENTRIES);
    EXPECT_TRUE(m.keepstexts());
    return m;
  });
}

TEST(NameMapTexts, ShortAndLongNamesUnderOneHash) {
  // Every name under one hash in a table that keeps texts: names of every
  // length around the kept 20 bytes, long names that agree in their first 20
  // bytes, and the empty name. Each is found under any letter case, names
  // that differ only past the kept bytes are told apart, and removing some
  // from the middle of the run moves the texts with their entries.
  NameTable t;
  int reads = 0;
  TextMap m(CountingKey{&t, &reads});
  m.reserve(TEXT_ENTRIES);
  ASSERT_TRUE(m.keepstexts());
  const std::uint32_t h = 0x1234567u;
  const std::string twenty = "abcdefghij0123456789";
  const std::vector<std::string> names = {
      "",
      "a",
      "B",
      "ab",
      twenty.substr(0, 19),
      twenty,
      twenty + "k",
      twenty + "kl",
      twenty + "km",
      twenty + twenty,
      std::string(1, '\x01'),
      std::string("\xC4"),
  };
  std::vector<std::uint32_t> vals;
  for (const std::string& n : names) {
    vals.push_back(t.add(n));
    m.insert(vals.back(), h);
  }
  auto upper = [](std::string n) {
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return n;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(m.find(names[i].c_str(), h), vals[i]) << i;
    EXPECT_EQ(m.find(upper(names[i]).c_str(), h), vals[i]) << i;
  }
  for (const std::string& absent : {std::string("abc"), twenty.substr(0, 18), twenty + "K" + "x",
                                    twenty + "kn", twenty + twenty + "a", std::string("\xE4")})
    EXPECT_EQ(m.find(absent.c_str(), h), 0u) << absent;
  const std::vector<std::size_t> out = {0, 5, 7};  // "", the 20-byte name, twenty + "kl"
  for (std::size_t i : out) ASSERT_TRUE(m.erase(vals[i], h)) << i;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool gone = std::find(out.begin(), out.end(), i) != out.end();
    EXPECT_EQ(m.find(upper(names[i]).c_str(), h), gone ? 0u : vals[i]) << i;
  }
}

TEST(NameMapTexts, AShortNameFoundReadsNoRecord) {
  // Counted through the key: once the table keeps texts, finding a name of
  // at most 20 bytes, missing one, and growing read no name; finding a
  // longer one reads the names whose hash it shares.
  NameTable t;
  int reads = 0;
  TextMap m(CountingKey{&t, &reads});
  auto shortname = [](int i) { return "n" + std::to_string(i); };
  auto longname = [](int i) {
    return "a_signal_name_longer_than_twenty_bytes_" + std::to_string(i);
  };
  int n = 0;
  while (!m.keepstexts()) {
    const std::string a = shortname(n), b = longname(n);
    m.insert(t.add(a), foldhash(a.c_str()));
    m.insert(t.add(b), foldhash(b.c_str()));
    ++n;
  }
  // Growing into the first table that keeps texts read each name once.
  EXPECT_EQ(reads, 2 * n);
  reads = 0;
  for (int i = 0; i < n; ++i) {
    const std::string a = "N" + std::to_string(i);
    ASSERT_EQ(m.find(a.c_str(), foldhash(a.c_str())), std::uint32_t(2 * i + 1));
  }
  EXPECT_EQ(m.find("n-1"), 0u);
  EXPECT_EQ(reads, 0);
  for (int i = 0; i < n; ++i) {
    const std::string b = longname(i);
    ASSERT_EQ(m.find(b.c_str(), foldhash(b.c_str())), std::uint32_t(2 * i + 2));
  }
  EXPECT_EQ(reads, n);
  // Entries added now take their text from the new value's name alone; the
  // growth after them reads none.
  reads = 0;
  const std::size_t cap = m.capacity();
  int added = 0;
  while (m.capacity() == cap) {
    const std::string a = shortname(n++);
    m.insert(t.add(a), foldhash(a.c_str()));
    ++added;
  }
  EXPECT_EQ(reads, added);
  for (int i = 0; i < n; i += 97) {
    const std::string a = shortname(i);
    ASSERT_NE(m.find(a.c_str()), 0u) << i;
  }
}

TEST(NameMapTexts, SmallTablesKeepNoTexts) {
  // Below the size that keeps texts an entry is as small as in a map
  // without them, and texts are kept only from that size on.
  NameTable t;
  int reads = 0;
  TextMap m(CountingKey{&t, &reads});
  Map plain(KeyOf{&t});
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t v = t.add("s" + std::to_string(i));
    m.insert(v);
    plain.insert(v);
  }
  EXPECT_FALSE(m.keepstexts());
  EXPECT_FALSE(plain.keepstexts());
  EXPECT_EQ(m.bytes(), plain.bytes());
  m.reserve(TEXT_ENTRIES);
  plain.reserve(TEXT_ENTRIES);
  EXPECT_TRUE(m.keepstexts());
  EXPECT_FALSE(plain.keepstexts());
  EXPECT_EQ(m.capacity(), TEXT_SLOTS);
  EXPECT_GT(m.bytes(), plain.bytes());
  for (int i = 0; i < 1000; i += 7)
    EXPECT_EQ(m.find(("S" + std::to_string(i)).c_str()),
              plain.find(("s" + std::to_string(i)).c_str()));
}

}  // namespace
}  // namespace torvask
