// Small string helpers: copies, character search, filling, built strings.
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

char* xstrdup(const char* text) { return text && *text ? stralloc(text) : nullptr; }

char* strindex(const char* text, int c) {
  if (!text) return nullptr;
  char ch = static_cast<char>(c);
  for (; *text; ++text)
    if (*text == ch) return const_cast<char*>(text);
  return nullptr;
}

char* strrindex(const char* text, int c) {
  if (!text) return nullptr;
  char ch = static_cast<char>(c);
  const char* p = text + std::strlen(text);
  // The test comes before the step back, so p never passes the start, even for an empty text.
  for (;; --p) {
    if (*p == ch) return const_cast<char*>(p);
    if (p == text) return nullptr;
  }
}

void blast(void* mem, int count, int byte) {
  if (!mem || count <= 0) return;
  std::memset(mem, byte, static_cast<std::size_t>(count));
}

void stracpy(char** target, const char* source) {
  if (!target || !source) return;
  std::size_t n = std::strlen(source);
  void* p;
  // The block comes zero-filled, which supplies the end mark, and xdmem calls errexit when memory
  // runs out.
  xdmem(&p, static_cast<unsigned>(n + 1), 1);
  std::memcpy(p, source, n);
  *target = static_cast<char*>(p);
}

// Both parts are read before *target changes, so first may be the old *target; that block is not
// released here.
void stracat(char** target, const char* first, const char* second) {
  if (!target || !first || !second) return;
  std::size_t n1 = std::strlen(first);
  std::size_t n2 = std::strlen(second);
  void* p;
  xdmem(&p, static_cast<unsigned>(n1 + n2 + 1), 1);
  char* s = static_cast<char*>(p);
  std::memcpy(s, first, n1);
  std::memcpy(s + n1, second, n2);
  *target = s;
}

bool sameword(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  // Equal only if both texts ended together: "ab" and "abc" compare the end mark with c here.
  return *a == *b;
}

}  // namespace torvask
