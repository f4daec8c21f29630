// Small string helpers: the private copy of a text and the caseless word comparison.
#include "support/xstr.h"

#include <cstring>

#include "support/aloc.h"

namespace torvask {

char* stralloc(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  // The end mark is not copied, so the last byte depends on aloc handing out zeroed memory.
  char* copy = static_cast<char*>(aloc(static_cast<unsigned>(n + 1), 1));
  std::memcpy(copy, text, n);
  return copy;
}

bool sameword(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  // Equal only if both texts ended together: "ab" and "abc" compare the end mark with c here.
  return *a == *b;
}

}  // namespace torvask
