// The named parameters of a record as a table: one row per name, with the
// symbols that take it, whether it needs a value and what it sets; one loop
// reads the parameter fields of every such record. What a record does with a
// field that no row takes is its own (parmrecord).
//
// A field is taken in this order: an empty name is an unnamed parameter;
// then the row of the name (letter case ignored), or else the record's
// unknown name; then whether the symbol takes the row; then its value.
// A later field of a name sets over an earlier one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "netlist/prims.h"
#include "reader/netparse.h"
#include "support/fold.h"

namespace torvask {

// The symbol a parameter is read for: the record's own symbol, or the symbol
// of the pin. Its kind is looked up only for a parameter given.
struct parmowner {
  int prim;      // its library row
  bool nonprim;  // its type is outside the library (sym.macro)
};

// The symbols that take a parameter: those of some kinds (kindcode values)
// and those of some library types whatever their kind, or every symbol but
// those of some kinds; perhaps only those of a type outside the library.
struct takers {
  std::uint32_t kinds;   // bit k: symbols of kind k
  bool allbut;           // every symbol but those of `kinds`, one of no library row too
  bool nonprimonly;      // only symbols whose type is outside the library
  const char* types[3];  // library types taken besides the kinds

  bool has(const parmowner& o) const {
    if (nonprimonly && !o.nonprim) return false;
    const int kind = primkind(o.prim);
    const bool in = kind >= 0 && kind < 32 && ((kinds >> kind) & 1u);
    if (allbut ? !in : in) return true;
    for (const char* t : types)
      if (t && foldeq(primname(o.prim), t)) return true;
    return false;
  }
};

constexpr std::uint32_t kindbits(std::initializer_list<int> kinds) {
  std::uint32_t bits = 0;
  for (int k : kinds) bits |= std::uint32_t{1} << k;
  return bits;
}
// Every symbol.
inline constexpr takers anysym{0, true, false, {}};
// Symbols of a type outside the library.
inline constexpr takers nonprims{0, true, true, {}};
// Symbols of these kinds, and of these library types.
constexpr takers kindsof(std::initializer_list<int> kinds,
                         std::initializer_list<const char*> types = {}) {
  takers t{kindbits(kinds), false, false, {}};
  int i = 0;
  for (const char* n : types) t.types[i++] = n;
  return t;
}
// Every symbol but those of these kinds.
constexpr takers allbut(std::initializer_list<int> kinds) {
  return {kindbits(kinds), true, false, {}};
}

template <class T>
struct parmrule {
  const char* name;  // upper case; compared ignoring letter case
  takers who;
  bool needsvalue;
  void (*set)(T* to, char* value, int excl);  // value null only where none is needed
  // The message when the symbol does not take it; null: the record's own.
  void (*refused)(T* to, const char* name) = nullptr;
};

// What a record does with the fields that no row sets.
template <class T>
struct parmrecord {
  void (*unnamed)(T* to, char* value);  // an empty name (the value may be null)
  // A name of no row.
  void (*unknown)(T* to, char* name, char* value, const parmowner& owner);
  void (*refused)(T* to, const char* name);  // a row the symbol does not take
  void (*novalue)(T* to, const char* name);  // a row that needs a value, given none
};

// Whether no two rows have one name, letter case ignored.
template <class T, std::size_t N>
constexpr bool namesdiffer(const parmrule<T> (&rules)[N]) {
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j) {
      const char* a = rules[i].name;
      const char* b = rules[j].name;
      while (*a && up(*a) == up(*b)) ++a, ++b;
      if (up(*a) == up(*b)) return false;
    }
  return true;
}

// Reads the parameter fields of a record up to the end of its line.
template <class T, std::size_t N>
void readparms(qelfile* fp, T* to, const parmrule<T> (&rules)[N], const parmrecord<T>& rec,
               const parmowner& owner) {
  char* name;
  char* value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    if (name[0] == '\0') {
      rec.unnamed(to, value);
      continue;
    }
    const parmrule<T>* row = nullptr;
    for (const parmrule<T>& r : rules)
      if (foldeq(name, r.name)) {
        row = &r;
        break;
      }
    if (!row)
      rec.unknown(to, name, value, owner);
    else if (!row->who.has(owner))
      (row->refused ? row->refused : rec.refused)(to, name);
    else if (row->needsvalue && !value)
      rec.novalue(to, name);
    else
      row->set(to, value, excl);
  }
}

// Setters that symbols, model symbols, pins and model pins share.
namespace parmset {

// The speed parameter named last is the one kept.
template <class T, speedclass S>
void setspeed(T* t, char*, int) {
  t->speed = S;
}

// The flags that a parameter of the name sets: INTERNAL, NODELAY, DOUBLE,
// DECODE, and the pin flags I, K, G and P; each INV flips the pin's inversion.
enum flag { INTERNAL, NODELAY, DOUBLE, DECODE, INV, IFLAG, KFLAG, GFLAG, PFLAG };
template <class T, flag F>
void setflag(T* t, char*, int) {
  if constexpr (F == INTERNAL) t->internal = 1;
  if constexpr (F == NODELAY) t->nodelay = 1;
  if constexpr (F == DOUBLE) t->dbl = 1;
  if constexpr (F == DECODE) t->decode = 1;
  if constexpr (F == INV) t->inv = !t->inv;
  if constexpr (F == IFLAG) t->iflag = 1;
  if constexpr (F == KFLAG) t->kflag = 1;
  if constexpr (F == GFLAG) t->gflag = 1;
  if constexpr (F == PFLAG) t->pflag = 1;
}

}  // namespace parmset

}  // namespace torvask
