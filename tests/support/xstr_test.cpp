#include <cstring>

#include "common/testutil.h"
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
      {"-12", 0, -12},
      {"+7", 0, 7},
      {"0042", 0, 42},
      {"", 0, 0},
      {"-", 0, 0},
      {"+", 0, 0},
      {" 1", 1, 0},
      {"12a", 1, 12},
      {"-3x", 1, 3},
      {"1 ", 1, 1},
      {"2147483647", 0, 2147483647},
  };
  for (const auto& c : cases) {
    int v = 99;
    EXPECT_EQ(ctoi(c.text, &v), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int v = 5;
  EXPECT_EQ(ctoi(nullptr, &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(ctoi("1", nullptr), 1);
}

TEST_F(XstrTest, PrivateCopy) {
  EXPECT_EQ(stralloc(nullptr), nullptr);
  const char* src = "abc";
  char* d = stralloc(src);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, src);
  EXPECT_STREQ(d, "abc");
  char* e = stralloc("");
  ASSERT_NE(e, nullptr);  // the empty text is copied too
  EXPECT_STREQ(e, "");
}

}  // namespace
}  // namespace torvask
