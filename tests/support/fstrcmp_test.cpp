#include "common/testutil.h"
#include "support/xstr.h"

namespace torvask {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Fstrcmp, OrderTable) {
  struct Case {
    const char* a;
    const char* b;
    int want;  // sign of the result
  } cases[] = {
      {"Net", "NET", 0},
      {"abc", "abc", 0},
      {"", "", 0},
      {"A9", "A10", -1},
      {"A10", "A9", 1},
      {"D9", "D10", -1},
      {"D1", "DX", 1},
      {"a2", "A12", -1},
      {"A", "A1", -1},
      {"AB", "A1", -1},
      {"A_", "A1", -1},
      {"a01", "a1", -1},
      {"a1", "a01", 1},
      {"x007", "x7", -1},
      {"x0", "x00", 0 - 1},  // equal values, then end of string before '0'
      {"abc", "abd", -1},
      {"Z", "a", 1},
      {"[", "a", -1},  // '[' weighs less than 'a' ('Z' would weigh as 'z')
      // Digit runs compared from the first difference on: not transitive.
      {"N102", "N16", -1},
      {"N16", "N81", -1},
      {"N102", "N81", 1},
      // Runs longer than any machine integer, by exact value.
      {"N123456789012345678901234567890", "N123456789012345678901234567891", -1},
      {"N99999999999999999999", "N100000000000000000000", -1},
      {"N100000000000000000000", "N99999999999999999999", 1},
      {"X00000000000000000000000000001", "X2", -1},
      {"X000000000000000000000000000020", "X19", 1},
      {"X18446744073709551617", "X18446744073709551616", 1},
      // Bytes above 127 weigh as themselves, unsigned, and are not folded.
      {"a\xe9", "az", 1},
      {"\xc9", "\xe9", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(fstrcmp(c.a, c.b)), c.want) << c.a << " vs " << c.b;
}

TEST(Fstrcmp, ExactResults) {
  EXPECT_EQ(fstrcmp(nullptr, nullptr), -1);
  EXPECT_EQ(fstrcmp(nullptr, "a"), -1);
  EXPECT_EQ(fstrcmp("a", nullptr), -1);
  EXPECT_EQ(fstrcmp("B", "a"), 1);      // weight difference
  EXPECT_EQ(fstrcmp("ax", "A"), 'x');   // against the end mark
  EXPECT_EQ(fstrcmp("A9", "A10"), -1);  // values differ
  EXPECT_EQ(fstrcmp("a01", "a1"), -1);  // equal values: '0' - '1'
  EXPECT_EQ(fstrcmp("a3", "a003"), '3' - '0');
  EXPECT_EQ(fstrcmp("A", "A1"), -1);
  EXPECT_EQ(fstrcmp("A1", "A"), 1);
}

}  // namespace
}  // namespace torvask
