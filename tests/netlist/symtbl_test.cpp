#include <string>

#include "common/testutil.h"
#include "netlist/symtbl.h"

namespace torvask {
namespace {

class SymtblTest : public test::RunTest {};

TEST_F(SymtblTest, FindAddAndFlags) {
  EXPECT_EQ(findsym("lib.qel", 0xFFFF), 0);  // no table yet
  EXPECT_EQ(symitem_of(1), nullptr);
  int h = addsym("lib.qel", 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(findsym("lib.qel", 2), h);
  EXPECT_EQ(findsym("lib.qel", 1), 0);
  EXPECT_EQ(addsym("LIB.QEL", 1), h);  // same entry, mask ORed in
  EXPECT_EQ(symitem_of(h)->flags, 3);
  EXPECT_STREQ(symitem_of(h)->name, "lib.qel");
  EXPECT_EQ(findsym("Lib.Qel", 1), h);
  EXPECT_EQ(findsym("lib.qe", 3), 0);
  EXPECT_EQ(findsym("lib01.qel", 3), 0);

  EXPECT_EQ(symintable("a.qel"), 0);
  EXPECT_EQ(symintable("A.QEL"), 1);
  EXPECT_EQ(symintable(nullptr), 0);  // the empty name
  EXPECT_EQ(symintable(""), 1);
  addsym("flag1", 1);
  EXPECT_EQ(symintable("flag1"), 0);  // not yet with flag 2: now added
  EXPECT_EQ(symintable("flag1"), 1);
}

TEST_F(SymtblTest, NamesOfEqualByteSumsStayApart) {
  // "ab" and "ba" have the same bytes (case folded), in another order.
  int ab = addsym("ab", 4);
  int ba = addsym("ba", 4);
  EXPECT_NE(ab, ba);
  EXPECT_EQ(findsym("AB", 4), ab);
  EXPECT_EQ(findsym("BA", 4), ba);
  EXPECT_EQ(findsym("aab", 4), 0);
}

TEST_F(SymtblTest, HandlesAndBlocks) {
  for (int i = 1; i <= 127; ++i) EXPECT_EQ(addsym(("n" + std::to_string(i)).c_str(), 2), i);
  // The 128th name starts the second block, whose first handle is 128.
  EXPECT_EQ(addsym("n128", 2), 128);
  EXPECT_EQ(addsym("n129", 2), 129);
  EXPECT_EQ(symitem_of(0), nullptr);
  EXPECT_EQ(symitem_of(0x8000), nullptr);
  EXPECT_EQ(symitem_of(256), nullptr);  // block 2 does not exist yet
  for (int i = 1; i <= 129; ++i) ASSERT_EQ(findsym(("N" + std::to_string(i)).c_str(), 2), i);
}

TEST_F(SymtblTest, LongNamesAndPoolChunks) {
  std::string longname(2000, 'q');
  std::string just(511, 'r');
  int a = addsym(longname.c_str(), 1);
  int b = addsym(just.c_str(), 1);
  int c = addsym("short", 1);
  EXPECT_EQ(symitem_of(a)->name, longname);
  EXPECT_EQ(symitem_of(b)->name, just);
  EXPECT_STREQ(symitem_of(c)->name, "short");
  EXPECT_EQ(findsym(longname.c_str(), 1), a);
  // Names fill the pool chunk by chunk without overlapping.
  for (int i = 0; i < 300; ++i) addsym(("pool" + std::to_string(i)).c_str(), 1);
  for (int i = 0; i < 300; i += 13) {
    int h = findsym(("pool" + std::to_string(i)).c_str(), 1);
    ASSERT_NE(h, 0);
    EXPECT_EQ(symitem_of(h)->name, "pool" + std::to_string(i));
  }
  EXPECT_EQ(symitem_of(b)->name, just);
}

TEST_F(SymtblTest, OverflowEndsTheRun) {
  for (int i = 1; i <= 32767; ++i) ASSERT_EQ(addsym(("x" + std::to_string(i)).c_str(), 2), i);
  EXPECT_EQ(addsym("x77", 1), 77);  // present names still work
  int code = 0;
  std::string out = test::stdout_of([&] { code = test::exit_code_of([] { addsym("more", 2); }); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out, "TORVASK: Symbol table overflow.\n");
}

// Two runs alive at once each have a table of their own, handles included.
TEST_F(SymtblTest, EachRunHasItsOwnTable) {
  EXPECT_EQ(addsym("top.qel", SYM_REPORTED), 1);
  {
    context other;
    usecontext use(other);
    EXPECT_EQ(findsym("top.qel", SYM_REPORTED), 0);
    EXPECT_EQ(symintable("cell.qel"), 0);
    EXPECT_EQ(symintable("top.qel"), 0);
    EXPECT_STREQ(symitem_of(1)->name, "cell.qel");
  }
  EXPECT_EQ(findsym("cell.qel", SYM_REPORTED), 0);
  EXPECT_EQ(symintable("top.qel"), 1);
  EXPECT_STREQ(symitem_of(1)->name, "top.qel");
}

}  // namespace
}  // namespace torvask
