// The three primitive libraries and the one chosen for the run.
#include "netlist/prims.h"

#include "netlist/netlist.h"
#include "support/xstr.h"

namespace torvask {

// Row order matters: a symbol keeps its row index, and a lookup takes the first
// row whose name matches.
const prim prims2[26] = {
    {"DFF", KIND_FLIPFLOP, 0, GATE_NONE, "D -C SD RD GR", "Q", nullptr},
    {"DLAT", KIND_FLIPFLOP, PF_LATCH, GATE_NONE, "D -L SD RD GR", "Q", nullptr},
    {"BUF", KIND_GATE, 0, GATE_BUF, nullptr, nullptr, nullptr},
    {"INV", KIND_GATE, PF_INVERTS, GATE_BUF, nullptr, nullptr, nullptr},
    {"AND", KIND_GATE, 0, GATE_AND, nullptr, nullptr, nullptr},
    {"NAND", KIND_GATE, PF_INVERTS, GATE_AND, nullptr, nullptr, nullptr},
    {"OR", KIND_GATE, 0, GATE_OR, nullptr, nullptr, nullptr},
    {"NOR", KIND_GATE, PF_INVERTS, GATE_OR, nullptr, nullptr, nullptr},
    {"XOR", KIND_GATE, 0, GATE_XOR, nullptr, nullptr, nullptr},
    {"XNOR", KIND_GATE, PF_INVERTS, GATE_XOR, nullptr, nullptr, nullptr},
    {"IBUF", KIND_IOBUF, 0, GATE_NONE, "I", "O", "I"},
    {"OBUF", KIND_IOBUF, 0, GATE_NONE, "I", "O", "O"},
    {"OBUFZ", KIND_IOBUF, PF_TRISTATE, GATE_NONE, "I T", "O", "O"},
    {"OBUFT", KIND_IOBUF, PF_TRISTATE, GATE_NONE, "I T", "O", "O"},
    {"TBUF", KIND_TBUF, 0, GATE_NONE, "I T", "O", nullptr},
    {"INFF", KIND_IOREG, 0, GATE_NONE, "D C GR", "Q", "D"},
    {"OSC", KIND_OSC, 0, GATE_NONE, "", "O", nullptr},
    {"ACLK", KIND_CLKBUF, 0, GATE_NONE, "I", "O", nullptr},
    {"GCLK", KIND_CLKBUF, 0, GATE_NONE, "I", "O", nullptr},
    {"CLB", KIND_CLB, 0, GATE_NONE, "A B C D K", "X Y", nullptr},
    {"IOB", KIND_IOB, 0, GATE_NONE, "O T K", "I", nullptr},
    {"CLBMAP", KIND_CLBMAP, 0, GATE_NONE, "A B C D K", "X Y", nullptr},
    {"IOBMAP", KIND_IOBMAP, 0, GATE_NONE, "O T K", "I", nullptr},
    {"EQN", KIND_EQN, 0, GATE_NONE, nullptr, "O", nullptr},
    {"TIMESPEC", KIND_TIMESPEC, 0, GATE_NONE, nullptr, nullptr, nullptr},
    {"MACRO", KIND_MACRO, 0, GATE_NONE, nullptr, nullptr, nullptr},
};

// Row numbers belong to one library only: row 1 is BUF here but DLAT in prims2, and the MACRO row
// is 25 in prims2, 29 here and 21 in prims4. An index kept from one library therefore names a
// different primitive under another, and code that wants a macro has to test the kind, not a fixed
// index. The gate rows have null pin lists, while PULLUP and OSC have an empty input list, so a
// reader of these columns must cope with both.
const prim prims3[30] = {
    {"DFF", KIND_FLIPFLOP, 0, GATE_NONE, "D -C CE RD GR", "Q", nullptr},
    {"BUF", KIND_GATE, 0, GATE_BUF, nullptr, nullptr, nullptr},
    {"INV", KIND_GATE, PF_INVERTS, GATE_BUF, nullptr, nullptr, nullptr},
    {"AND", KIND_GATE, 0, GATE_AND, nullptr, nullptr, nullptr},
    {"NAND", KIND_GATE, PF_INVERTS, GATE_AND, nullptr, nullptr, nullptr},
    {"OR", KIND_GATE, 0, GATE_OR, nullptr, nullptr, nullptr},
    {"NOR", KIND_GATE, PF_INVERTS, GATE_OR, nullptr, nullptr, nullptr},
    {"XOR", KIND_GATE, 0, GATE_XOR, nullptr, nullptr, nullptr},
    {"XNOR", KIND_GATE, PF_INVERTS, GATE_XOR, nullptr, nullptr, nullptr},
    {"TBUF", KIND_TBUF, PF_TRISTATE, GATE_NONE, "I T", "O", nullptr},
    {"PULLUP", KIND_PULLUP, PF_TRISTATE, GATE_NONE, "", "O", "O"},
    {"IBUF", KIND_IOBUF, 0, GATE_NONE, "I", "O", "I"},
    {"OBUF", KIND_IOBUF, 0, GATE_NONE, "-I", "-O", "O"},
    {"OBUFZ", KIND_IOBUF, PF_TRISTATE, GATE_NONE, "-I -T", "-O", "O"},
    {"OBUFT", KIND_IOBUF, PF_TRISTATE, GATE_NONE, "-I -T", "-O", "O"},
    {"INFF", KIND_IOREG, 0, GATE_NONE, "D -C GR", "Q O", "D"},
    {"INLAT", KIND_IOREG, PF_LATCH, GATE_NONE, "D -L GR", "Q O", "D"},
    {"OUTFF", KIND_IOREG, 0, GATE_NONE, "-D -C GR", "Q", "Q"},
    {"OUTFFZ", KIND_IOREG, PF_TRISTATE, GATE_NONE, "-D -C -T GR", "O", "O"},
    {"OUTFFT", KIND_IOREG, PF_TRISTATE, GATE_NONE, "-D -C -T GR", "O", "O"},
    {"EQN", KIND_EQN, 0, GATE_NONE, nullptr, "O", nullptr},
    {"OSC", KIND_OSC, 0, GATE_NONE, "", "O", nullptr},
    {"ACLK", KIND_CLKBUF, 0, GATE_NONE, "I", "O", "I"},
    {"GCLK", KIND_CLKBUF, 0, GATE_NONE, "I", "O", "I"},
    {"IOB", KIND_IOB, 0, GATE_NONE, "O T IK OK", "I Q", nullptr},
    {"CLB", KIND_CLB, 0, GATE_NONE, "A B C D E K EC CE DI RD R", "X Y", nullptr},
    {"IOBMAP", KIND_IOBMAP, 0, GATE_NONE, "O T IK OK", "I Q", nullptr},
    {"CLBMAP", KIND_CLBMAP, 0, GATE_NONE, "A B C D E K EC CE DI RD R", "X Y", nullptr},
    {"TIMESPEC", KIND_TIMESPEC, 0, GATE_NONE, nullptr, nullptr, nullptr},
    {"MACRO", KIND_MACRO, 0, GATE_NONE, nullptr, nullptr, nullptr},
};

// The size 47 is repeated in the extern declaration in prims.h, so a row added here needs both
// changed, as well as whatever count is stored in numprim. With a size larger than the number of
// rows, the language would fill the rest with zeros: rows with a null name and kind 0, which is no
// kindcode. Rows put in the middle shift the index of every later row.
const prim prims4[47] = {
    {"DFF", KIND_FLIPFLOP, 0, GATE_NONE, "D -C CE RD SD GSR", "Q", nullptr},
    {"BUF", KIND_GATE, 0, GATE_BUF, nullptr, nullptr, nullptr},
    {"INV", KIND_GATE, PF_INVERTS, GATE_BUF, nullptr, nullptr, nullptr},
    {"AND", KIND_GATE, 0, GATE_AND, nullptr, nullptr, nullptr},
    {"NAND", KIND_GATE, PF_INVERTS, GATE_AND, nullptr, nullptr, nullptr},
    {"OR", KIND_GATE, 0, GATE_OR, nullptr, nullptr, nullptr},
    {"NOR", KIND_GATE, PF_INVERTS, GATE_OR, nullptr, nullptr, nullptr},
    {"XOR", KIND_GATE, 0, GATE_XOR, nullptr, nullptr, nullptr},
    {"XNOR", KIND_GATE, PF_INVERTS, GATE_XOR, nullptr, nullptr, nullptr},
    {"TBUF", KIND_TBUF, PF_TRISTATE, GATE_NONE, "I T", "O", nullptr},
    {"PULLUP", KIND_PULLUP, PF_TRISTATE, GATE_NONE, "", "O", "O"},
    {"IBUF", KIND_IOBUF, 0, GATE_NONE, "I", "O", "I"},
    {"OBUF", KIND_IOBUF, 0, GATE_NONE, "I GTS", "-O", "O"},
    {"OBUFT", KIND_IOBUF, PF_TRISTATE, GATE_NONE, "-I -T GTS", "-O", "O"},
    {"INFF", KIND_IOREG, 0, GATE_NONE, "D -C GSR", "Q O", "D"},
    {"INREG", KIND_IOREG, 0, GATE_NONE, "D -C GSR", "Q QM", "D"},
    {"INLAT", KIND_IOREG, PF_LATCH, GATE_NONE, "D -L GSR", "Q O", "D"},
    {"OUTFF", KIND_IOREG, 0, GATE_NONE, "-D -C GSR GTS", "Q", "Q"},
    {"OUTFFT", KIND_IOREG, PF_TRISTATE, GATE_NONE, "-D -C -T GSR GTS", "O", "O"},
    {"IOB", KIND_IOB, 0, GATE_NONE, "O T -IK -OK", "I Q QM", nullptr},
    {"CLB", KIND_CLB, 0, GATE_NONE, "F1 F2 F3 F4 G1 G2 G3 G4 K C1 C2 C3 C4", "X XQ Y YQ", nullptr},
    {"MACRO", KIND_MACRO, 0, GATE_NONE, nullptr, nullptr, nullptr},
    {"RAM", KIND_MEMORY, 0, GATE_NONE, "A0 A1 A2 A3 A4 WE D", "O", nullptr},
    {"ROM", KIND_MEMORY, 0, GATE_NONE, "A0 A1 A2 A3 A4", "O", nullptr},
    {"WAND", KIND_WIREDAND, 0, GATE_NONE, "I", "-O", nullptr},
    {"WORAND", KIND_WIREDAND, 0, GATE_NONE, "I1 I2", "O", nullptr},
    {"PULLDOWN", KIND_PULLDOWN, PF_TRISTATE, GATE_NONE, "", "O", "O"},
    {"BUFGP", KIND_GLOBALBUF, 0, GATE_NONE, "I", "O", nullptr},
    {"BUFGS", KIND_GLOBALBUF, 0, GATE_NONE, "I", "O", nullptr},
    {"EQN", KIND_EQN, 0, GATE_NONE, nullptr, "O", nullptr},
    {"BITCFG", KIND_BITCFG, 0, GATE_NONE, "", "", nullptr},
    {"CARRY", KIND_CARRY, 0, GATE_NONE, "A0 B0 A1 B1 CI UD", "COUT0 COUT1", nullptr},
    {"OSC4", KIND_OSC, 0, GATE_NONE, "", "F8M F500K F16K F490 F15", nullptr},
    {"BSCAN", KIND_DEVICEFN, 0, GATE_NONE, "TDI TMS TCK TDO1 TDO2", "TDO DRCK IDLE SEL1 SEL2",
     nullptr},
    {"RDBK", KIND_DEVICEFN, 0, GATE_NONE, "TRIG", "DATA RIP", nullptr},
    {"RDCLK", KIND_DEVICEFN, 0, GATE_NONE, "I", "", nullptr},
    {"STARTUP", KIND_DEVICEFN, 0, GATE_NONE, "GSR GTS CLK", "Q2 Q3 Q1Q4 DONEIN", nullptr},
    {"TDI", KIND_DEVICEFN, 0, GATE_NONE, "", "I", nullptr},
    {"TMS", KIND_DEVICEFN, 0, GATE_NONE, "", "I", nullptr},
    {"TCK", KIND_DEVICEFN, 0, GATE_NONE, "", "I", nullptr},
    {"MD0", KIND_DEVICEFN, 0, GATE_NONE, "", "I", nullptr},
    {"MD2", KIND_DEVICEFN, 0, GATE_NONE, "", "I", nullptr},
    {"TDO", KIND_DEVICEFN, 0, GATE_NONE, "O", "", nullptr},
    {"MD1", KIND_DEVICEFN, 0, GATE_NONE, "O", "", nullptr},
    {"FMAP", KIND_FMAP, 0, GATE_NONE, "I1 I2 I3 I4", "O", nullptr},
    {"HMAP", KIND_HMAP, 0, GATE_NONE, "I1 I2 I3", "O", nullptr},
    {"TIMESPEC", KIND_TIMESPEC, 0, GATE_NONE, nullptr, nullptr, nullptr},
};

// The position of each name is its mapcode value (PUC 0, PLC 1, PUO 2, PLO 3), so the order here
// and the enum must change together.
const char* const maptypes[NUMMAPTYPES] = {"PUC", "PLC", "PUO", "PLO"};

// Compares with fstrcmp, so letter case does not count: "plo" gives 3, the same as "PLO", while
// "PL" matches no entry and gives -1.
int maptype(const char* text) {
  for (int i = 0; i < NUMMAPTYPES; ++i)
    if (fstrcmp(maptypes[i], text) == 0) return i;
  // This is -1, so a caller must test the result before using it as an index into maptypes.
  return MAP_NONE;
}

// The same index can give different kinds as the chosen library changes: 25 is KIND_MACRO with
// prims2 but KIND_WIREDAND with prims4.
int primkind(int index) {
  // Handled before the library is looked at, so different negative values stay distinct (-3 comes
  // back as -3) even when no library is chosen.
  if (index < 0) return index;
  const primstate& lib = state<primstate>();
  // The row pointer carries no length, so numprim is the only bound: with 30 rows, 29 is the last
  // valid index. The -1 cannot be mistaken for a kind, as the kind codes start at 1.
  if (!lib.prims || index >= lib.numprim) return -1;
  return lib.prims[index].kind;
}

// The subnet is read only for a macro row. A symbol with a negative or too large row index, or one
// tested before a library is chosen, gives false, since primkind then returns no kind code. The
// symbol itself must not be null.
bool lonesym(const sym* s) { return primkind(s->prim) == KIND_MACRO && !s->rare().subnet; }

// Unlike primkind, this does not pass a negative index through: every index without a row gives
// null. The result points into the library's own table, so it is not the caller's to free.
const prim* primrow(int index) {
  const primstate& lib = state<primstate>();
  if (index < 0 || !lib.prims || index >= lib.numprim) return nullptr;
  return &lib.prims[index];
}

// Only the flag bit counts, not a '-' in the pin names: OBUF in prims3 has the output "-O" but no
// PF_INVERTS, so it gives false. False also stands for an index without a row.
bool priminverts(int index) {
  const prim* p = primrow(index);
  return p && (p->flags & PF_INVERTS);
}

// The result can be compared or printed without a null test when there is no row. It is text of
// the constant table, to be neither changed nor freed.
const char* primname(int index) {
  const prim* p = primrow(index);
  return p ? nz(p->name) : "";
}

}  // namespace torvask
