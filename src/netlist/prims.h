// The primitive libraries of the three part families: one row per primitive
// symbol type, with its kind code, flags and pin lists.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace torvask {

struct prim {
  const char* name;
  int16_t kind;
  int16_t flags;
  int16_t gatefn;
  const char* inputs;
  const char* outputs;
  const char* padpin;
};

extern const prim prims2[26];
extern const prim prims3[30];
extern const prim prims4[47];
// The library of the run's part family (null until a part type is known) and
// its row count.
extern const prim* prims;
extern int numprim;
extern const char* const maptypes[4];

// The index of a MAP type name, or -1.
int maptype(const char* text);
// The kind code of a symbol's library row; a negative index stays as it is,
// an index without a row gives -1.
int primkind(int index);
// The row of an index of the chosen library, or null.
const prim* primrow(int index);
// Whether the row inverts its output, and its type name ("" without a row).
bool priminverts(int index);
const char* primname(int index);

// Whether a kind code is one of the kinds listed.
inline bool kindin(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// Run state: the chosen library.
void reset_prims();

}  // namespace torvask
