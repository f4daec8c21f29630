// A small strict JSON parser for the tests that read the run summary: the
// whole grammar (objects, arrays, strings with every escape, numbers, true,
// false, null), nothing after the value but white space, and UTF-8 checked.
// A fault throws std::runtime_error with the offset.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvask::test {

// One node of the parsed tree. The kind tells which field holds the value: b, num, str, arr, or
// names with members. The other fields keep their defaults, so a default-built node reads as null.
struct jvalue {
  enum kind_t { NUL, BOOL, NUM, STR, ARR, OBJ } kind = NUL;
  bool b = false;
  double num = 0;
  std::string str;
  std::vector<jvalue> arr;
  // An object's members in file order: names and values side by side (a
  // vector may hold the incomplete type, a pair may not).
  std::vector<std::string> names;
  // members[i] belongs to names[i], so the two vectors must grow together. A repeated name is kept
  // twice, not merged.
  std::vector<jvalue> members;

  bool isnull() const { return kind == NUL; }
  // The member `key` of an object; throws when there is none.
  const jvalue& operator[](const std::string& key) const {
    if (kind != OBJ) throw std::runtime_error("not an object: " + key);
    // The scan runs in file order, so the first of two equal names wins: {"a":1,"a":2} gives 1 for
    // "a", while keys() lists it twice.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == key) return members[i];
    throw std::runtime_error("no key " + key);
  }
  // On a value that is no array, arr is empty, so every index throws std::out_of_range, just as an
  // index past the end does.
  const jvalue& operator[](std::size_t i) const { return arr.at(i); }
  std::vector<std::string> keys() const { return names; }
};

class jparser {
 public:
  // The text is viewed, not copied, and must outlive the parser; the strings of the result are
  // copies of their own.
  explicit jparser(std::string_view text) : s_(text) {}
  jvalue parse() {
    jvalue v = value();
    ws();
    if (i_ != s_.size()) fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error(why + " at offset " + std::to_string(i_));
  }
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  // Skips white space first, so it serves between tokens. Inside a string or a number the code
  // reads s_ directly, or a blank there would vanish unnoticed.
  char peek() {
    ws();
    if (i_ >= s_.size()) fail("unexpected end");
    return s_[i_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++i_;
  }
  // substr() stops at the end of the text, so a cut-off "tru" compares unequal instead of reading
  // too far. In "truex" the word matches, and the caller then fails on the x.
  void word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) fail("bad literal");
    i_ += w.size();
  }
  // Recursive descent: the first character picks the form, and arrays and objects call back here
  // for what they hold. After a comma the loop demands another element, so "[1,]" fails: the ']'
  // falls through to number(), which finds no digit.
  jvalue value() {
    jvalue v;
    const char c = peek();
    if (c == '{') {
      v.kind = jvalue::OBJ;
      ++i_;
      if (peek() == '}') return ++i_, v;
      for (;;) {
        if (peek() != '"') fail("expected a key");
        std::string k = string();
        expect(':');
        v.names.push_back(k);
        v.members.push_back(value());
        if (peek() == ',') {
          ++i_;
          continue;
        }
        expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = jvalue::ARR;
      ++i_;
      if (peek() == ']') return ++i_, v;
      for (;;) {
        v.arr.push_back(value());
        if (peek() == ',') {
          ++i_;
          continue;
        }
        expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = jvalue::STR;
      v.str = string();
      return v;
    }
    if (c == 't') return word("true"), v.kind = jvalue::BOOL, v.b = true, v;
    if (c == 'f') return word("false"), v.kind = jvalue::BOOL, v;
    if (c == 'n') return word("null"), v;
    return number();
  }
  jvalue number() {
    const std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    auto digits = [&] {
      const std::size_t d = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == d) fail("expected a digit");
    };
    // A leading zero stands alone. Of "01" just the 0 is taken, and the caller then rejects the 1
    // as neither a separator nor the end.
    if (i_ < s_.size() && s_[i_] == '0')
      ++i_;
    else
      digits();
    if (i_ < s_.size() && s_[i_] == '.') ++i_, digits();
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      digits();
    }
    jvalue v;
    v.kind = jvalue::NUM;
    // std::stod accepts more than JSON does, such as hexadecimal and "inf", so it gets just the
    // slice that the steps above have matched.
    v.num = std::stod(std::string(s_.substr(start, i_ - start)));
    return v;
  }
  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= unsigned(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= unsigned(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= unsigned(h - 'A' + 10);
      else
        fail("bad hex digit");
    }
    return v;
  }
  // Splits a code point into groups of six bits behind a lead byte that tells the length: 0x20AC
  // becomes E2 82 AC. The caller has already joined or refused surrogates.
  static void utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  // Checks one UTF-8 sequence of the raw text and copies it.
  void rawutf8(std::string& out) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s_[k]); };
    const unsigned char c = b(i_);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    // Refuses stray continuation bytes, the leads C0 and C1 (they could only spell ASCII the long
    // way), and leads above F4. The length test must come before the loop that reads the following
    // bytes.
    if (n == 0 || c < 0xC2 || c > 0xF4 || i_ + n > s_.size()) fail("bad UTF-8");
    for (std::size_t k = 1; k < n; ++k)
      if ((b(i_ + k) & 0xC0) != 0x80) fail("bad UTF-8");
    // Four leads narrow the second byte: after E0 and F0 a low one would be an overlong form,
    // after ED a high one a surrogate, and after F4 a high one a value above 0x10FFFF.
    if ((c == 0xE0 && b(i_ + 1) < 0xA0) || (c == 0xED && b(i_ + 1) >= 0xA0) ||
        (c == 0xF0 && b(i_ + 1) < 0x90) || (c == 0xF4 && b(i_ + 1) >= 0x90))
      fail("bad UTF-8");
    out.append(s_.substr(i_, n));
    i_ += n;
  }
  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("open string");
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') return ++i_, out;
      if (c < 0x20) fail("raw control character");
      if (c >= 0x80) {
        rawutf8(out);
        continue;
      }
      ++i_;
      if (c != '\\') {
        out += char(c);
        continue;
      }
      if (i_ >= s_.size()) fail("open escape");
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00) {
            if (s_.substr(i_, 2) != "\\u") fail("lone surrogate");
            i_ += 2;
            const unsigned lo = hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) fail("bad surrogate pair");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("lone surrogate");
          }
          utf8(out, cp);
          break;
        }
        default: fail("bad escape");
      }
    }
  }
  std::string_view s_;
  // Offset of the next unread character, at most s_.size(); fail() reports it.
  std::size_t i_ = 0;
};

inline jvalue parsejson(std::string_view text) { return jparser(text).parse(); }

}  // namespace torvask::test
