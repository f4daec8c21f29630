// Text utilities: the name comparison and small string helpers.
#pragma once

namespace torvask {

// Compares names ignoring ASCII letter case, digit runs by value.
// Not transitive: never use it as a sort order.
int fstrcmp(const char* a, const char* b);
int patmatch(const char* string, const char* pattern);
int tokenize(const char* text, const char* delims, char* table, int count, int width);
char* stok(char* buffer, int* position);
int ctoi(const char* text, int* value);
// A private copy of a text in checked memory (aloc); null for null.
char* stralloc(const char* text);

// A text to print: the empty text for none.
inline const char* nz(const char* text) { return text ? text : ""; }
// ASCII classes, never the locale's.
inline bool isdigitc(char c) { return c >= '0' && c <= '9'; }
inline bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Equality without regard to ASCII letter case (digit runs compare as text,
// unlike fstrcmp: "01" and "1" differ).
bool sameword(const char* a, const char* b);

}  // namespace torvask
