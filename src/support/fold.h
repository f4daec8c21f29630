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
    for (int i = 0; i < 256; ++i) w[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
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

// FNV-1a over the folded bytes.
struct FoldHash {
  std::size_t operator()(const char* s) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
      h = (h ^ fold_weight[*p]) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct FoldEq {
  bool operator()(const char* a, const char* b) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (; fold_weight[*p] == fold_weight[*q]; ++p, ++q)
      if (!*p) return true;
    return false;
  }
};

}  // namespace torvask
