// The primitive libraries of the three part families: one row per primitive
// symbol type, with its kind code, flags and pin lists.
#pragma once
#include <cstdint>
#include <initializer_list>
#include "support/context.h"

namespace torvask {

// What kind of primitive a library row is; several rows share a kind. The
// reader, the LOC code, the writer and the report test kinds (primkind gives
// the kind of a symbol's row).
enum kindcode : int16_t {
  KIND_GATE = 1,      // BUF, INV, AND, NAND, OR, NOR, XOR, XNOR
  KIND_FLIPFLOP = 2,  // DFF, DLAT
  KIND_IOREG = 3,     // INFF, INLAT, INREG, OUTFF, OUTFFZ, OUTFFT: storage at a pad
  KIND_IOBUF = 4,     // IBUF, OBUF, OBUFZ, OBUFT: pad buffers
  KIND_OSC = 5,       // OSC, OSC4
  KIND_CLKBUF = 6,    // ACLK, GCLK
  KIND_CLB = 7,       // a whole logic block
  KIND_IOB = 8,       // a whole I/O block
  KIND_TBUF = 9,      // tristate buffer
  KIND_PULLUP = 10,
  KIND_CLBMAP = 11,    // logic-block map symbol
  KIND_IOBMAP = 12,    // I/O-block map symbol
  KIND_MACRO = 13,     // any type outside the library: a block defined by a lower-level netlist
  KIND_MEMORY = 14,    // RAM, ROM
  KIND_WIREDAND = 15,  // WAND, WORAND
  KIND_PULLDOWN = 16,
  KIND_GLOBALBUF = 17,  // BUFGP, BUFGS
  KIND_EQN = 18,        // logic given by an equation
  KIND_BITCFG = 19,     // raw configuration bits: the group's lines are kept as they are
  KIND_CARRY = 20,      // carry logic
  KIND_DEVICEFN = 21,   // BSCAN, RDBK, RDCLK, STARTUP and the test and mode pins
  KIND_FMAP = 22,       // FMAP map symbol
  KIND_HMAP = 23,       // HMAP map symbol
  KIND_TIMESPEC = 24,   // timing specification
};

// Bits of prim.flags.
enum primflag : int16_t {
  PF_LATCH = 1,     // DLAT, INLAT
  PF_INVERTS = 2,   // the output is inverted: INV, NAND, NOR, XNOR
  PF_TRISTATE = 4,  // tristate outputs, pull-ups and pull-downs
};

// Logic function of a gate row (prim.gatefn).
enum gatecode : int16_t { GATE_NONE = 0, GATE_BUF = 1, GATE_AND = 2, GATE_OR = 3, GATE_XOR = 4 };

struct prim {
  const char* name;
  kindcode kind;
  int16_t flags;        // primflag bits
  int16_t gatefn;       // gatecode
  const char* inputs;   // input pin names, one blank apart; a name may begin with '-'
  const char* outputs;  // output pin names, the same way
  const char* padpin;   // the pin at the device pad (I/O primitives), or null
};

// Family code of a network (network.family), named by the first character of
// the part types that choose it.
enum familycode { FAMILY_NONE = 0, FAMILY2 = 1, FAMILY3 = 2, FAMILY4 = 4 };

// A symbol's MAP parameter (sym.maptype): the index of the name in maptypes.
// PLC and PLO are the locked map types (a locked CLBMAP or FMAP locks all its pins).
enum mapcode { MAP_NONE = -1, MAP_PUC = 0, MAP_PLC = 1, MAP_PUO = 2, MAP_PLO = 3 };
constexpr int NUMMAPTYPES = 4;

extern const prim prims2[26];
extern const prim prims3[30];
extern const prim prims4[47];
// The library of the run's part family (null until a part type is known) and
// its row count.
struct primstate {
  static constexpr stateslot slot = stateslot::prims;
  const prim* prims = nullptr;
  int numprim = 0;
};
inline const prim*& prims() { return state<primstate>().prims; }
inline int& numprim() { return state<primstate>().numprim; }
extern const char* const maptypes[NUMMAPTYPES];

// The index of a MAP type name, or MAP_NONE.
int maptype(const char* text);
// The kind code of a symbol's library row; a negative index (no row) stays as
// it is, so it equals no kind code; an index past the library gives -1.
int primkind(int index);

struct sym;
// A non-primitive symbol that stands for no network: left unresolved (its
// netlist could not be read) or, with a DEF parameter, not expanded.
bool lonesym(const sym* s);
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

}  // namespace torvask
