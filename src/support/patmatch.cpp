// Wildcard matching with '*' (any run) and '?' (any one character); case matters.
#include <cstring>

#include "support/xstr.h"

namespace torvask {

int patmatch(const char* string, const char* pattern) {
  if (!string || !pattern) return 0;
  if (!*pattern) return *string ? 0 : 1;
  if (std::strcmp(string, pattern) == 0 || std::strcmp(pattern, "*") == 0) return 1;
  if (!std::strpbrk(pattern, "*?")) return 0;
  const char* s = string;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '?') {
      if (!*s) return 0;
      ++s;
    } else if (*p == '*') {
      if (!p[1]) return 1;
      // The rest of the pattern is tried from here and from every later
      // position while characters remain (never on the empty remainder).
      for (; *s; ++s)
        if (patmatch(s, p + 1)) return 1;
      return 0;
    } else {
      if (*s != *p) return 0;
      ++s;
    }
  }
  return *s ? 0 : 1;
}

}  // namespace torvask
