/*
 * Turns arbitrary names and texts into tokens that Verilog can read. A name goes through one test,
 * simple, which also asks the keyword table; it is then copied as it is or escaped byte by byte.
 * Attribute values take a separate path with string escapes. Nothing here keeps state between
 * calls.
 */
#include "output/vlogname.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace torvask {

namespace {

// Sorted, so that a lookup is a binary search.
// clang-format off
constexpr std::array<std::string_view, 124> keywords = {
    "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex",
    "casez", "cell", "cmos", "config", "deassign", "default", "defparam", "design", "disable",
    "edge", "else", "end", "endcase", "endconfig", "endfunction", "endgenerate", "endmodule",
    "endprimitive", "endspecify", "endtable", "endtask", "event", "for", "force", "forever", "fork",
    "function", "generate", "genvar", "highz0", "highz1", "if", "ifnone", "incdir", "include",
    "initial", "inout", "input", "instance", "integer", "join", "large", "liblist", "library",
    "localparam", "macromodule", "medium", "module", "nand", "negedge", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter", "pmos", "posedge",
    "primitive", "pull0", "pull1", "pulldown", "pullup", "pulsestyle_ondetect",
    "pulsestyle_onevent", "rcmos", "real", "realtime", "reg", "release", "repeat", "rnmos", "rpmos",
    "rtran", "rtranif0", "rtranif1", "scalared", "showcancelled", "signed", "small", "specify",
    "specparam", "strong0", "strong1", "supply0", "supply1", "table", "task", "time", "tran",
    "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior", "trireg", "unsigned", "use",
    "uwire", "vectored", "wait", "wand", "weak0", "weak1", "while", "wire", "wor", "xnor", "xor",
};
// clang-format on
static_assert(std::is_sorted(keywords.begin(), keywords.end()));

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Digits and '$' pass only after the first character. Case counts in the keyword test: "wire"
// fails here, while "WIRE" is simple.
bool simple(std::string_view name) {
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !digit(c) && c != '$') return false;
  return !vlogkeyword(name);
}

}  // namespace

bool vlogkeyword(std::string_view word) {
  return std::binary_search(keywords.begin(), keywords.end(), word);
}

std::string vlogident(std::string_view name) {
  std::string out;
  appendident(out, name);
  return out;
}

// Appends without clearing, so a caller can build a whole line in one buffer.
void appendident(std::string& out, std::string_view name) {
  if (simple(name)) {
    out.append(name);
    return;
  }
  out += '\\';
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c > 0x20 && c < 0x7f) {
      out += ch;
    } else {
      char hex[4];
      // The unsigned value keeps a byte such as 0xE9 to two digits, %E9; three characters and the
      // terminator fill hex.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  // The blank is part of the token: without it, a '(' or ';' written next would be read as part of
  // the name.
  out += ' ';
}

std::string vlogstring(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char oct[5];
      // Always three digits, so that a digit in the text after it stays separate: byte 1 and then
      // '7' gives \0017. The largest byte, 0xFF, gives \377.
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      out += oct;
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

}  // namespace torvask
