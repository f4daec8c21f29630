#include "output/outbuf.h"

#include <charconv>
#include <cmath>
#include <new>

namespace torvask {

outbuf::outbuf(FILE* fp, std::size_t capacity)
    : fp_(fp), buf_(new char[capacity < 64 ? 64 : capacity]), cap_(capacity < 64 ? 64 : capacity) {}

outbuf::~outbuf() { delete[] buf_; }

void outbuf::drain() {
  if (len_ > 0 && fp_) std::fwrite(buf_, 1, len_, fp_);
  len_ = 0;
}

void outbuf::slowput(const char* s, std::size_t n) {
  drain();
  if (n >= cap_) {
    if (fp_) std::fwrite(s, 1, n, fp_);
    return;
  }
  std::memcpy(buf_, s, n);
  len_ = n;
}

void outbuf::putint(long v) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  put(tmp, static_cast<std::size_t>(r.ptr - tmp));
}

void outbuf::putf2(double v) {
  // Large enough for "%.2f" of any double (up to 309 integer digits).
  char tmp[400];
  std::size_t n;
  if (std::isfinite(v)) {
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 2);
    n = static_cast<std::size_t>(r.ptr - tmp);
  } else {
    int k = std::snprintf(tmp, sizeof tmp, "%.2f", v);
    n = k > 0 ? static_cast<std::size_t>(k) : 0;
  }
  put(tmp, n);
}

}  // namespace torvask
