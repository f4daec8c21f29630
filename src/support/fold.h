// The letter-case folding of names: 'A'..'Z' weigh as 'a'..'z', every other
// byte as itself. Names equal under fstrcmp are exactly the names equal once
// folded, so the folded text, its hash and folded equality index them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace torvask {

struct fold_table {
  unsigned char w[256];
  constexpr fold_table() : w() {
    for (int i = 0; i < 256; ++i)
      w[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  }
  constexpr unsigned char operator[](unsigned char c) const { return w[c]; }
};

inline constexpr fold_table fold_weight{};

// The folded text of a name (its lower-case form).
inline std::string foldkey(const char* name) {
  std::string key;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    key.push_back(static_cast<char>(fold_weight[*p]));
  return key;
}
inline std::string foldkey(const std::string& name) { return foldkey(name.c_str()); }

// The hash of a name with ASCII letters folded, so that names equal under
// fstrcmp hash alike: FNV-1a over the folded bytes, then mixed so that every
// bit of the result depends on every byte (a table takes its slot from the low
// bits, which FNV alone leaves weak).
inline std::uint32_t foldhash(const char* name) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    h = (h ^ fold_weight[*p]) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// Whether two names are equal once folded, which is when fstrcmp gives 0.
inline bool foldeq(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (; fold_weight[*p] == fold_weight[*q]; ++p, ++q)
    if (!*p) return true;
  return false;
}

}  // namespace torvask
