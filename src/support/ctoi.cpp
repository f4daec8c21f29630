// Signed decimal text to integer, strict: any other character is an error.
#include "support/xstr.h"

namespace torvask {

int ctoi(const char* text, int* value) {
  if (!value) return 1;
  *value = 0;
  if (!text) return 1;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned v = 0;  // wraps like the machine word, without undefined behaviour
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') {
      *value = static_cast<int>(v);
      return 1;
    }
    v = v * 10u + static_cast<unsigned>(*text - '0');
  }
  *value = static_cast<int>(negative ? 0u - v : v);
  return 0;
}

}  // namespace torvask
