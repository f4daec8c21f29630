// A large output buffer in front of a C stream. Records are assembled here and
// handed to the stream in chunks of the buffer's full size (the stream gets the
// same chunks however the text was cut into puts); the stream's error
// indicator stays the one place where write failures show (ferror), so disk
// checks look there. A buffer made in memory keeps all it is given instead,
// growing as needed: the text of a piece of the output made away from the
// stream, handed to the stream's buffer later.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace torvask {

class outbuf {
 public:
  // A little under 1 MiB: chunks that begin on the file's 1 MiB boundaries
  // were measured to go into the page cache markedly slower.
  static constexpr std::size_t default_capacity = (std::size_t{1} << 20) - 4096;
  // The longest text putstr copies without measuring it first.
  static constexpr std::size_t shortcopy = 64;

  explicit outbuf(FILE* fp, std::size_t capacity = default_capacity);
  struct inmemory {};
  explicit outbuf(inmemory, std::size_t capacity = std::size_t{1} << 16);
  ~outbuf();
  outbuf(const outbuf&) = delete;
  outbuf& operator=(const outbuf&) = delete;

  FILE* stream() const { return fp_; }
  // The buffer may be made before its stream: nothing is written until then.
  void setstream(FILE* fp) { fp_ = fp; }
  std::size_t pending() const { return len_; }
  // What is buffered (all that was put, for a buffer in memory).
  const char* data() const { return buf_; }
  // Forgets what is buffered (a buffer in memory starts again).
  void clear() { len_ = 0; }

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
    if (len_ == cap_) full(1);
    buf_[len_++] = c;
  }
  void putint(long v);
  // The value as printf's "%.2f" prints it.
  void putf2(double v);

  // Hands everything buffered to the stream (no flush of the stream itself);
  // a buffer in memory keeps it.
  void drain();

  // Calls hook(arg, n) each time the stream has been handed more bytes, n in
  // all so far (null: no call).
  void onsent(void (*hook)(void*, std::uint64_t), void* arg) {
    hook_ = hook;
    hookarg_ = arg;
  }

 private:
  void slowput(const char* s, std::size_t n);
  // Makes room for n more bytes: the stream takes the full buffer, or the
  // buffer in memory grows.
  void full(std::size_t n);
  // Hands n bytes to the stream.
  void send(const char* s, std::size_t n);

  FILE* fp_;
  char* buf_;
  std::size_t len_ = 0;
  std::size_t cap_;
  bool grow_ = false;  // in memory: grows instead of handing on
  std::uint64_t sent_ = 0;
  void (*hook_)(void*, std::uint64_t) = nullptr;
  void* hookarg_ = nullptr;
};

}  // namespace torvask
