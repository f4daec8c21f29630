// Names and attribute values of the Verilog side file: a plain identifier
// stays as it is, anything else becomes an escaped identifier that ends at
// its one blank, and attribute values are string literals that read back.
#include "output/vlogname.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "output/vlogwrite.h"

namespace torvask {
namespace {

TEST(VerilogName, EscapesWhatIsNoPlainIdentifier) {
  struct {
    std::string name, ident;
  } cases[] = {
      {"A", "A"},
      {"IN_A", "IN_A"},
      {"_x9", "_x9"},
      {"N$1", "N$1"},
      // Keywords are lower case: the upper-case spellings are free names.
      {"WIRE", "WIRE"},
      {"Module", "Module"},
      {"wire", "\\wire "},
      {"module", "\\module "},
      {"endmodule", "\\endmodule "},
      {"xor", "\\xor "},
      {"pulsestyle_onevent", "\\pulsestyle_onevent "},
      // A hierarchical name, a leading digit or $, other characters.
      {"U1/U2/A", "\\U1/U2/A "},
      {"2ND", "\\2ND "},
      {"$NY", "\\$NY "},
      {"A-B", "\\A-B "},
      {"D<3>", "\\D<3> "},
      {"a\\b", "\\a\\b "},
      {"x.y", "\\x.y "},
      // Bytes that would end or break the escaped name.
      {"two words", "\\two%20words "},
      {"tab\there", "\\tab%09here "},
      {"caf\xc3\xa9", "\\caf%C3%A9 "},
      {"", "\\ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vlogident(c.name), c.ident);
  }
}

// Every escaped identifier is one token: a backslash, printable characters
// without a blank, and the one blank that ends it; two different names
// (without '%') never give the same identifier.
TEST(VerilogName, EveryByteGivesOneTokenAndNamesStayApart) {
  std::set<std::string> seen;
  for (int c = 0; c < 256; ++c) {
    if (c == '%') continue;
    for (const std::string& name : {std::string(1, static_cast<char>(c)),
                                    "U1/" + std::string(1, static_cast<char>(c)) + "Z"}) {
      const std::string id = vlogident(name);
      EXPECT_TRUE(seen.insert(id).second) << "byte " << c;
      if (id[0] != '\\') continue;
      ASSERT_EQ(id.back(), ' ') << "byte " << c;
      for (std::size_t i = 1; i + 1 < id.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(id[i]);
        EXPECT_TRUE(b > 0x20 && b < 0x7f) << "byte " << c;
      }
    }
  }
}

TEST(VerilogName, KnowsTheReservedWords) {
  for (const char* word : {"always", "and", "assign", "buf", "inout", "input", "output", "reg",
                           "supply0", "tri", "uwire", "wand", "wor", "xnor"})
    EXPECT_TRUE(vlogkeyword(word)) << word;
  for (const char* word : {"AND", "logic", "bit", "WIRE", "top", "", "wires", "inpu"})
    EXPECT_FALSE(vlogkeyword(word)) << word;
}

TEST(VerilogString, EscapesQuotesBackslashesAndControlCharacters) {
  struct {
    std::string text, literal;
  } cases[] = {
      {"", "\"\""},
      {"CLB_R1C1", "\"CLB_R1C1\""},
      {"LOC<>T;LOC=LB", "\"LOC<>T;LOC=LB\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C\\D", "\"C\\\\D\""},
      {"\\\"", "\"\\\\\\\"\""},
      {"a\nb\tc", "\"a\\nb\\tc\""},
      {std::string("nul\0x", 5), "\"nul\\000x\""},
      {"\x01\x7f\xff", "\"\\001\\177\\377\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(vlogstring(c.text), c.literal);
  }
}

TEST(VerilogModuleName, IsTheFilesBaseNameWithoutExtension) {
  struct {
    const char* file;
    std::string module;
  } cases[] = {
      {"top.qel", "top"},     {"lib/top.qel", "top"},   {"lib\\sub\\top.map", "top"},
      {"top", "top"},         {"top.v1.qel", "top.v1"}, {"/abs/dir.d/top", "top"},
      {".hidden", ".hidden"}, {"top-1.QEL", "top-1"},   {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(null)");
    EXPECT_EQ(vlogmodulename(c.file), c.module);
  }
}

}  // namespace
}  // namespace torvask
