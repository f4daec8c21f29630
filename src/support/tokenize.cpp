// Splitting text into tokens: at a set of delimiters into fixed-width slots
// (tokenize) and at blanks in place (stok).
#include "support/xstr.h"

namespace torvask {

// The table must hold count * (width + 1) bytes. Returns the number of slots filled; tokens beyond
// count are ignored.
int tokenize(const char* text, const char* delims, char* table, int count, int width) {
  if (!table || count <= 0 || width < 0) return 0;
  bool isdelim[256] = {};
  if (delims)
    for (const unsigned char* d = reinterpret_cast<const unsigned char*>(delims); *d; ++d)
      isdelim[*d] = true;
  // Slots that receive no token then read as empty texts.
  for (int i = 0; i < count; ++i) table[i * (width + 1)] = '\0';
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p && isdelim[*p]) ++p;
  int n = 0;
  while (*p && n < count) {
    char* slot = table + n * (width + 1);
    int len = 0;
    // The scan goes on past width, so the tail of a long token is dropped and not taken for the
    // next one.
    for (; *p && !isdelim[*p]; ++p)
      if (len < width) slot[len++] = static_cast<char>(*p);
    slot[len] = '\0';
    ++n;
    while (*p && isdelim[*p]) ++p;
  }
  return n;
}

char* stok(char* buffer, int* position) {
  if (!buffer || !position) return nullptr;
  int i = *position;
  while (buffer[i] == ' ' || buffer[i] == '\t') ++i;
  // The position stays on the line end, so further calls return null again.
  if (buffer[i] == '\n' || buffer[i] == '\0') {
    *position = i;
    return nullptr;
  }
  int start = i;
  while (buffer[i] != ' ' && buffer[i] != '\t' && buffer[i] != '\n' && buffer[i] != '\0') ++i;
  if (buffer[i] == '\0') {
    *position = i;
  } else {
    // Cuts the token off inside the caller's buffer: "a b" from 0 yields "a" and position 2.
    buffer[i] = '\0';
    *position = i + 1;
  }
  return buffer + start;
}

}  // namespace torvask
