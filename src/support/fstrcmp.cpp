// The name comparison of the whole program: ASCII letter case is ignored and
// runs of digits compare by value (A9 < A10). Not transitive (N102 < N16 < N81
// but N102 > N81), so it must never serve as a sort order.
#include "support/fold.h"
#include "support/xstr.h"

namespace torvask {

namespace {

inline bool isdig(unsigned char c) { return c >= '0' && c <= '9'; }

// Compares the values of the digit runs starting at a and b, however long:
// -1, 0 or 1.
int cmp_runs(const unsigned char* a, const unsigned char* b) {
  while (*a == '0') ++a;
  while (*b == '0') ++b;
  const unsigned char* ea = a;
  const unsigned char* eb = b;
  while (isdig(*ea)) ++ea;
  while (isdig(*eb)) ++eb;
  if (ea - a != eb - b) return ea - a < eb - b ? -1 : 1;
  for (; a < ea; ++a, ++b)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}

}  // namespace

int fstrcmp(const char* sa, const char* sb) {
  if (!sa || !sb) return -1;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(sa);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(sb);
  for (;; ++a, ++b) {
    unsigned char wa = fold_weight[*a];
    unsigned char wb = fold_weight[*b];
    if (wa != wb) {
      bool da = isdig(*a);
      bool db = isdig(*b);
      if (!da && !db) return int(wa) - int(wb);
      if (!da) return -1;
      if (!db) return 1;
      int v = cmp_runs(a, b);
      return v ? v : int(wa) - int(wb);
    }
    if (*a == 0) return 0;
  }
}

}  // namespace torvask
