// Names and attribute values as they stand in a structural Verilog file.
#pragma once
#include <string>
#include <string_view>

namespace torvask {

// Whether `word` is a reserved word of Verilog-2005.
bool vlogkeyword(std::string_view word);

// `name` as a Verilog identifier: a simple identifier ([A-Za-z_] then
// [A-Za-z0-9_$], no reserved word) as it is; any other name escaped, a
// backslash in front and a blank after it ("\U1/A "). In an escaped name a
// byte that is no printable ASCII character (a blank, a control character,
// any byte of 0x80 or more) is written as %XX of its value, so that the name
// ends at its blank; an empty name is written as "\ ".
std::string vlogident(std::string_view name);
// The same, appended to `out`.
void appendident(std::string& out, std::string_view name);

// A Verilog string literal of `text`, quotes included: '"' and '\' get a
// backslash, a line feed and a tab their escapes, any other byte outside
// printable ASCII its three-digit octal escape.
std::string vlogstring(std::string_view text);

}  // namespace torvask
