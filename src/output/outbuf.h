// A large output buffer in front of a C stream. Records are assembled here and
// handed to the stream in big chunks; the stream's error indicator stays the
// one place where write failures show (ferror), so disk checks look there.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace torvask {

class outbuf {
 public:
  static constexpr std::size_t default_capacity = std::size_t{1} << 20;
  // The longest text putstr copies without measuring it first.
  static constexpr std::size_t shortcopy = 64;

  explicit outbuf(FILE* fp, std::size_t capacity = default_capacity);
  ~outbuf();
  outbuf(const outbuf&) = delete;
  outbuf& operator=(const outbuf&) = delete;

  FILE* stream() const { return fp_; }
  // The buffer may be made before its stream: nothing is written until then.
  void setstream(FILE* fp) { fp_ = fp; }
  std::size_t pending() const { return len_; }

  void put(const char* s, std::size_t n) {
    if (n > cap_ - len_) {
      slowput(s, n);
      return;
    }
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
  }
  // A null text writes nothing.
  void put(const char* s) {
    if (s) put(s, std::strlen(s));
  }
  // A text of unknown length (null writes nothing), copied in one pass up to
  // its end: names and parameter texts are short, and a separate length scan
  // and copy cost more than the copy.
  void putstr(const char* s) {
    if (!s) return;
    if (cap_ - len_ > shortcopy) {
      char* d = buf_ + len_;
      char* const stop = d + shortcopy;
      while (d != stop && *s) *d++ = *s++;
      len_ = static_cast<std::size_t>(d - buf_);
      if (!*s) return;
    }
    put(s, std::strlen(s));
  }
  void putc(char c) {
    if (len_ == cap_) drain();
    buf_[len_++] = c;
  }
  void putint(long v);
  // The value as printf's "%.2f" prints it.
  void putf2(double v);

  // Hands everything buffered to the stream (no flush of the stream itself).
  void drain();

 private:
  void slowput(const char* s, std::size_t n);

  FILE* fp_;
  char* buf_;
  std::size_t len_ = 0;
  std::size_t cap_;
};

}  // namespace torvask
