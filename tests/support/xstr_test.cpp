/*
 * Checks the text helpers: wildcard matching, two ways of cutting a line into tokens, number
 * reading, copying and searching. tokenize copies into fixed-width slots, while stok cuts the line
 * itself and carries its place in pos from call to call, starting at 0.
 */
#include <cstring>

#include "common/testutil.h"
#include "support/aloc.h"
#include "support/xstr.h"

namespace torvask {
namespace {

class XstrTest : public test::RunTest {};

TEST(Patmatch, Table) {
  struct Case {
    const char* s;
    const char* p;
    int want;
  } cases[] = {
      {"CLB_R1C1", "CLB_R*C?", 1},
      {"CLB_R12C3", "CLB_R*C?", 1},
      {"CLB_R1C12", "CLB_R*C?", 0},
      {"AB", "A*B", 1},
      {"A", "A*B", 0},
      {"AXY", "A*", 1},
      {"A", "A*", 1},
      {"", "", 1},
      {"A", "", 0},
      {"", "*", 1},
      {"", "?", 0},
      {"", "*A", 0},
      {"abc", "abc", 1},
      {"abc", "ABC", 0},  // case matters
      {"abc", "abd", 0},
      {"a*c", "a*c", 1},  // equal texts match before any wildcard rule
      {"abc", "a?c", 1},
      {"ac", "a?c", 0},
      {"abcbd", "a*b?", 1},
      {"abXcd", "*X*", 1},
      {"abcd", "*X*", 0},
      {"ab", "ab*", 1},
      {"ab", "ab?", 0},
      {"aXbXc", "*X?", 1},
      {"aXbXcd", "*X?", 0},
      {"aXbXc", "*Xc", 1},
  };
  // A * takes a run of characters, the empty one included, and a ? exactly one. In aXbXc against
  // *X? the first X leaves three characters for one ?, so the matcher has to go on to the second
  // X.
  for (const auto& c : cases) EXPECT_EQ(patmatch(c.s, c.p), c.want) << c.s << " ~ " << c.p;
  EXPECT_EQ(patmatch(nullptr, "*"), 0);
  EXPECT_EQ(patmatch("a", nullptr), 0);
}

TEST(Tokenize, SlotsCutsAndCounts) {
  char table[4][4];
  std::memset(table, 'z', sizeof table);
  // The fourth argument counts the slots and the fifth is the token width, so slots lie width + 1
  // = 4 bytes apart. The two unused slots are emptied over the filler.
  EXPECT_EQ(tokenize("P1;;P2;", ";", &table[0][0], 4, 3), 2);
  EXPECT_STREQ(table[0], "P1");
  EXPECT_STREQ(table[1], "P2");
  EXPECT_STREQ(table[2], "");
  EXPECT_STREQ(table[3], "");
  // Longer tokens are cut at the width and their rest skipped; at most count.
  EXPECT_EQ(tokenize(" ,LONGTOKEN, b ,c,d", " ,", &table[0][0], 3, 3), 3);
  EXPECT_STREQ(table[0], "LON");
  EXPECT_STREQ(table[1], "b");
  EXPECT_STREQ(table[2], "c");
  EXPECT_EQ(tokenize(";;;", ";", &table[0][0], 4, 3), 0);
  EXPECT_STREQ(table[0], "");
  EXPECT_EQ(tokenize("", ";", &table[0][0], 4, 3), 0);
}

TEST(Stok, BlankSeparatedTokensInPlace) {
  char line[] = "  A B\n";
  int pos = 0;
  EXPECT_STREQ(stok(line, &pos), "A");
  // The blank at 3 becomes the end of A and pos moves past it to 4; the line feed at 5 ends B in
  // the same way, giving 6.
  EXPECT_EQ(pos, 4);
  EXPECT_STREQ(stok(line, &pos), "B");
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(stok(line, &pos), nullptr);
  char last[] = "x\ty";
  pos = 0;
  EXPECT_STREQ(stok(last, &pos), "x");
  EXPECT_STREQ(stok(last, &pos), "y");
  EXPECT_EQ(pos, 3);  // left on the end mark
  EXPECT_EQ(stok(last, &pos), nullptr);
  EXPECT_EQ(pos, 3);
  char blank[] = " \t \n x";
  pos = 0;
  EXPECT_EQ(stok(blank, &pos), nullptr);
  EXPECT_EQ(pos, 3);  // on the line feed
}

TEST(Ctoi, Table) {
  struct Case {
    const char* text;
    int result;
    int value;
  } cases[] = {
      {"-12", 0, -12}, {"+7", 0, 7},     {"0042", 0, 42}, {"", 0, 0},     {"-", 0, 0},
      {"+", 0, 0},     {" 1", 1, 0},     {"12a", 1, 12},  {"-3x", 1, 3},  {"1 ", 1, 1},
      {"2147483647", 0, 2147483647},
  };
  for (const auto& c : cases) {
    int v = 99;
    // The sign is applied once the whole text has proved valid: -12 gives -12, but -3x fails with
    // the digits read so far, 3. The 99 shows that the value is written on failure too.
    EXPECT_EQ(ctoi(c.text, &v), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int v = 5;
  EXPECT_EQ(ctoi(nullptr, &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(ctoi("1", nullptr), 1);
}

TEST_F(XstrTest, CopiesAndSearches) {
  EXPECT_EQ(xstrdup(""), nullptr);
  EXPECT_EQ(xstrdup(nullptr), nullptr);
  const char* src = "abc";
  char* d = xstrdup(src);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, src);
  EXPECT_STREQ(d, "abc");

  const char* t = "a.b.c";
  EXPECT_EQ(strindex(t, '.'), t + 1);
  EXPECT_EQ(strrindex(t, '.'), t + 3);
  EXPECT_EQ(strindex(t, 'x'), nullptr);
  EXPECT_EQ(strrindex(t, 'x'), nullptr);
  // The two searches differ on the end mark: the forward one finds nothing, the backward one gives
  // its address, t + 5.
  EXPECT_EQ(strindex(t, '\0'), nullptr);
  EXPECT_EQ(strrindex(t, '\0'), t + 5);
  EXPECT_EQ(strrindex(t, 'a'), t);
  EXPECT_EQ(strindex(nullptr, 'a'), nullptr);
  EXPECT_EQ(strrindex(nullptr, 'a'), nullptr);

  char buf[4] = {1, 2, 3, 4};
  blast(buf, 2, 9);
  // Counts of 0 and below and a null buffer do nothing; otherwise a 7 would replace the 9.
  blast(buf, 0, 7);
  blast(buf, -1, 7);
  blast(nullptr, 4, 7);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(buf[1], 9);
  EXPECT_EQ(buf[2], 3);

  char* s = nullptr;
  stracpy(&s, "lib/");
  EXPECT_STREQ(s, "lib/");
  char* old = s;
  // The old text is also a source here, so the result is built in storage of its own.
  stracat(&s, old, "x.qel");
  EXPECT_STREQ(s, "lib/x.qel");
  EXPECT_STREQ(old, "lib/");  // the previous value is not released
  char* keep = s;
  stracat(&s, nullptr, "y");
  stracpy(&s, nullptr);
  stracat(&s, "a", nullptr);
  EXPECT_EQ(s, keep);
  xfmem(old);
  xfmem(s);
}

}  // namespace
}  // namespace torvask
