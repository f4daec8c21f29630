// Hashing and comparing names without regard to ASCII letter case. Names equal
// under fstrcmp are exactly the names equal apart from the case of ASCII
// letters, so these index them for fstrcmp equality.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/fold.h"

namespace torvask {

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
