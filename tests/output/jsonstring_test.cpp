// JSON string literals of the run summary: whatever bytes a netlist name
// holds, the literal parses, and it gives back the text (valid UTF-8) or the
// Latin-1 reading of each stray byte.
#include "output/jsonsum.h"

#include <gtest/gtest.h>

#include "common/jsonparse.h"

namespace torvask {
namespace {

TEST(JsonString, EscapesWhatJsonForbidsAndKeepsTheRest) {
  struct {
    std::string text, literal;
  } cases[] = {
      {"", "\"\""},
      {"U1/A", "\"U1/A\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"line\nnext\ttab\rcr", "\"line\\nnext\\ttab\\rcr\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Stray bytes: a lone continuation, a cut sequence, an overlong form,
      // a surrogate, a code point beyond U+10FFFF, bytes never used in UTF-8.
      {"\x80", "\"\\u0080\""},
      {"\xc3", "\"\\u00c3\""},
      {"\xe2\x82", "\"\\u00e2\\u0082\""},
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},
      {"\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"\xff\xfe", "\"\\u00ff\\u00fe\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(jsonstring(c.text), c.literal);
  }
}

// Every byte value, alone and around a valid sequence, gives a literal that a
// strict parser reads back: the text itself where it was valid UTF-8, each
// stray byte as the character of its value.
TEST(JsonString, EveryByteParsesBack) {
  auto latin1 = [](unsigned char c) {
    std::string s;
    if (c < 0x80) return s += static_cast<char>(c), s;
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
  };
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const unsigned char c = static_cast<unsigned char>(b);
    const std::string text = std::string("\xc3\xa9") + static_cast<char>(c) + "z";
    test::jvalue v;
    ASSERT_NO_THROW(v = test::parsejson(jsonstring(text)));
    ASSERT_EQ(v.kind, test::jvalue::STR);
    EXPECT_EQ(v.str, "\xc3\xa9" + latin1(c) + "z");
  }
}

}  // namespace
}  // namespace torvask
