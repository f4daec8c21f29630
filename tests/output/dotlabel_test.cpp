// Texts inside the labels of the hierarchy graph: nothing in a name may end
// the quoted label early, start an escape Graphviz would read, or put bytes
// into the file that are not UTF-8.
#include "output/dotwrite.h"

#include <gtest/gtest.h>

namespace torvask {
namespace {

TEST(DotLabel, NamesCannotBreakOutOfTheLabel) {
  struct {
    std::string text, label;
  } cases[] = {
      {"U1", "U1"},
      {"a\"b", "a\\\"b"},
      {"a\\nb", "a\\\\nb"},  // not a line break
      {"a\\", "a\\\\"},      // would escape the closing quote
      {"R&D", "R&amp;D"},
      {"&#65;", "&amp;#65;"},
      {"tab\there\x7f", "tab?here?"},
      {"\xe9t\xc3\xa9", "&#233;t\xc3\xa9"},  // a stray byte; valid UTF-8 kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dotlabel(c.text), c.label);
  }
}

}  // namespace
}  // namespace torvask
