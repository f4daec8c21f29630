// The record grammar: the keyword lookup made from its table, and the rules
// that the record loops take from it.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "reader/grammar.h"
#include "reader/netparse.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The code of the row whose keyword the text spells, ASCII letter case
// ignored, found by walking the table: what the hashed lookup must give.
int spelled(const std::string& text) {
  for (const recordrule& r : records) {
    if (std::strlen(r.word) != text.size()) continue;
    size_t i = 0;
    while (i < text.size() && upper(text[i]) == r.word[i]) ++i;
    if (i == text.size()) return r.code;
  }
  return R_UNKNOWN;
}

int lookup(const std::string& text) { return recordcode(text.data(), text.size()); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TEST(RecordKeywords, EveryRowsKeywordGivesItsCodeInAnyLetterCase) {
  for (const recordrule& r : records) {
    const std::string word = r.word;
    std::string mixed = word;
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = lower(mixed.substr(i, 1))[0];
    for (const std::string& text : {word, lower(word), mixed}) {
      EXPECT_EQ(lookup(text), r.code) << text;
    }
  }
}

// Texts one step from a keyword: a character changed (to a letter, a digit,
// or a byte that a careless fold would turn into the letter), one dropped or
// added, or of two or seven characters. Each is what walking the table says:
// another keyword now and then (HIER and HIERG), mostly none.
TEST(RecordKeywords, TextsNextToAKeywordAreWhatTheTableSpells) {
  std::vector<std::string> texts = {"",     "S",       "SY",      "PI",      "EN",
                                    "EO",   "HIERGXX", "ENDMODS", "ZEBNETS", "ZEBNETXYZ",
                                    "SYM ", " SYM",    "S-M",     "ENDMOD\t"};
  for (const recordrule& r : records) {
    const std::string word = r.word;
    for (size_t i = 0; i < word.size(); ++i) {
      for (char c = 'A'; c <= 'Z'; ++c) {
        std::string t = word;
        t[i] = c;
        if (t != word) texts.push_back(t);
      }
      std::string t = word;
      for (char c : {'0', '9', '@', '[', '`', '{', '_'}) {
        t[i] = c;
        texts.push_back(t);
      }
      t[i] = static_cast<char>(word[i] | 0x80);  // the letter with the high bit set
      texts.push_back(t);
      t[i] = static_cast<char>((word[i] | 0x20) | 0x80);
      texts.push_back(t);
      texts.push_back(word.substr(0, i) + word.substr(i + 1));  // one dropped
    }
    texts.push_back(word + "S");
    texts.push_back("X" + word);
    texts.push_back(lower(word) + "g");
  }
  int keywords = 0;
  for (const std::string& t : texts) {
    const int want = spelled(t);
    keywords += want != R_UNKNOWN;
    EXPECT_EQ(lookup(t), want) << '"' << t << '"';
  }
  EXPECT_GT(keywords, 0);  // HIER + G, HIERG less G
}

// Random texts of up to nine characters, mostly of the keywords' letters in
// either case: the lookup agrees with the walk on every one.
TEST(RecordKeywords, RandomTextsAgreeWithTheWalk) {
  std::string letters;
  for (const recordrule& r : records) letters += r.word;
  letters += lower(letters) + "@[`{ -,\x80\xc5";
  std::mt19937 rng(7);
  for (int round = 0; round < 200000; ++round) {
    std::string t(rng() % 10, ' ');
    for (char& c : t) c = letters[rng() % letters.size()];
    if (round % 4 == 0) {  // or a keyword with one character changed
      t = records[rng() % NRECORDS].word;
      t[rng() % t.size()] = letters[rng() % letters.size()];
    }
    ASSERT_EQ(lookup(t), spelled(t)) << '"' << t << '"';
  }
}

using RecordKeywordScan = RunTest;

// The scanner reads the keyword field through the same lookup.
TEST_F(RecordKeywordScan, EveryRowsKeywordStartsItsRecord) {
  for (const recordrule& r : records) {
    const std::string text = lower(r.word) + " , A";
    qelfile* fp = qelfromtext(text.data(), text.size());
    scanner_start(fp);
    std::string out = stdout_of([&] { EXPECT_EQ(rectype(fp), r.code) << r.word; });
    EXPECT_EQ(out, "");
    EXPECT_STREQ(nextfield(fp), "A");
    qelclose(fp);
  }
}

// Every rule that takes a record has a handler; every rule that rejects one
// carries a message, the place's own where the row gives none; codes without
// a row have no rules.
TEST(RecordRules, TakingHasAHandlerAndRejectingAMessage) {
  for (const recordrule& r : records)
    for (int p = 0; p < NPLACES; ++p) {
      const rule* c = ruleof(r.code, static_cast<place>(p));
      ASSERT_NE(c, nullptr) << r.word;
      EXPECT_EQ(c->what, r.at[p].what) << r.word << " in place " << p;
      if (c->what == act::reject)
        EXPECT_NE(c->msg, misplaced::of_place) << r.word << " in place " << p;
      else
        EXPECT_EQ(c->handler, r.at[p].handler) << r.word << " in place " << p;
      EXPECT_EQ(c->handler != nullptr, c->what == act::take) << r.word << " in place " << p;
    }
  EXPECT_EQ(ruleof(R_UNKNOWN, place::file), nullptr);
  EXPECT_EQ(ruleof(static_cast<int>(NRECORDS) + 5, place::sym), nullptr);
}

}  // namespace
}  // namespace torvask
