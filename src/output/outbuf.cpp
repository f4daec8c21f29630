#include "output/outbuf.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>

namespace torvask {

outbuf::outbuf(FILE* fp, std::size_t capacity)
    : fp_(fp), buf_(new char[capacity < 64 ? 64 : capacity]), cap_(capacity < 64 ? 64 : capacity) {}

outbuf::outbuf(inmemory, std::size_t capacity) : outbuf(nullptr, capacity) { grow_ = true; }

outbuf::~outbuf() { delete[] buf_; }

void outbuf::send(const char* s, std::size_t n) {
  std::fwrite(s, 1, n, fp_);
  sent_ += n;
  if (hook_) hook_(hookarg_, sent_);
}

void outbuf::drain() {
  if (grow_) return;
  if (len_ > 0 && fp_) send(buf_, len_);
  len_ = 0;
}

void outbuf::full(std::size_t n) {
  if (!grow_) {
    drain();
    return;
  }
  std::size_t cap = cap_;
  while (cap - len_ < n) cap *= 2;
  char* bigger = new char[cap];
  std::memcpy(bigger, buf_, len_);
  delete[] buf_;
  buf_ = bigger;
  cap_ = cap;
}

void outbuf::slowput(const char* s, std::size_t n) {
  if (grow_) {
    full(n);
  } else {
    // The buffer is filled to its end before the stream gets it; a whole
    // buffer's worth of the text, when the buffer is empty, goes to the
    // stream as it is, as the same chunk.
    while (n > cap_ - len_) {
      if (len_ == 0) {
        if (fp_) send(s, cap_);
        s += cap_;
        n -= cap_;
        continue;
      }
      const std::size_t room = cap_ - len_;
      std::memcpy(buf_ + len_, s, room);
      len_ = cap_;
      s += room;
      n -= room;
      drain();
    }
  }
  std::memcpy(buf_ + len_, s, n);
  len_ += n;
}

void outbuf::putint(long v) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  put(tmp, static_cast<std::size_t>(r.ptr - tmp));
}

namespace {

// |v| * 100 rounded to the nearest integer, ties to even, computed exactly from
// the binary value as printf rounds it; false for values outside the range
// done here (|v| of 1e15 and above, infinities, NaNs).
bool hundredths(double v, std::uint64_t* out) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
  if (bits >= std::bit_cast<std::uint64_t>(1e15)) return false;
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;  // |v| = m * 2^e
  if (biased > 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const std::uint64_t scaled = m * 100;  // below 2^60
  if (e >= 0) {
    *out = scaled << e;  // an integer below 1e17
    return true;
  }
  const int shift = -e;
  if (shift >= 62) {
    *out = 0;  // below a quarter
    return true;
  }
  std::uint64_t q = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1))) ++q;
  *out = q;
  return true;
}

}  // namespace

void outbuf::putf2(double v) {
  char tmp[400];
  std::uint64_t q;
  if (hundredths(v, &q)) {
    // The usual case, without a general conversion: the digits of q with the
    // point before the last two, and the sign even of a negative zero.
    char* end = tmp + 32;
    char* p = end;
    std::uint64_t whole = q / 100;
    const unsigned frac = static_cast<unsigned>(q % 100);
    *--p = static_cast<char>('0' + frac % 10);
    *--p = static_cast<char>('0' + frac / 10);
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole);
    if (std::signbit(v)) *--p = '-';
    put(p, static_cast<std::size_t>(end - p));
    return;
  }
  // Large enough for "%.2f" of any double (up to 309 integer digits).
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
