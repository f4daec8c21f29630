// The three primitive libraries and the one chosen for the run.
#include "netlist/prims.h"

#include "support/xstr.h"

namespace torvask {

// Row order matters: a symbol keeps its row index, and a lookup takes the first
// row whose name matches.
const prim prims2[26] = {
    {"DFF", 2, 0, 0, "D -C SD RD GR", "Q", nullptr},
    {"DLAT", 2, 1, 0, "D -L SD RD GR", "Q", nullptr},
    {"BUF", 1, 0, 1, nullptr, nullptr, nullptr},
    {"INV", 1, 2, 1, nullptr, nullptr, nullptr},
    {"AND", 1, 0, 2, nullptr, nullptr, nullptr},
    {"NAND", 1, 2, 2, nullptr, nullptr, nullptr},
    {"OR", 1, 0, 3, nullptr, nullptr, nullptr},
    {"NOR", 1, 2, 3, nullptr, nullptr, nullptr},
    {"XOR", 1, 0, 4, nullptr, nullptr, nullptr},
    {"XNOR", 1, 2, 4, nullptr, nullptr, nullptr},
    {"IBUF", 4, 0, 0, "I", "O", "I"},
    {"OBUF", 4, 0, 0, "I", "O", "O"},
    {"OBUFZ", 4, 4, 0, "I T", "O", "O"},
    {"OBUFT", 4, 4, 0, "I T", "O", "O"},
    {"TBUF", 9, 0, 0, "I T", "O", nullptr},
    {"INFF", 3, 0, 0, "D C GR", "Q", "D"},
    {"OSC", 5, 0, 0, "", "O", nullptr},
    {"ACLK", 6, 0, 0, "I", "O", nullptr},
    {"GCLK", 6, 0, 0, "I", "O", nullptr},
    {"CLB", 7, 0, 0, "A B C D K", "X Y", nullptr},
    {"IOB", 8, 0, 0, "O T K", "I", nullptr},
    {"CLBMAP", 11, 0, 0, "A B C D K", "X Y", nullptr},
    {"IOBMAP", 12, 0, 0, "O T K", "I", nullptr},
    {"EQN", 18, 0, 0, nullptr, "O", nullptr},
    {"TIMESPEC", 24, 0, 0, nullptr, nullptr, nullptr},
    {"MACRO", 13, 0, 0, nullptr, nullptr, nullptr},
};

const prim prims3[30] = {
    {"DFF", 2, 0, 0, "D -C CE RD GR", "Q", nullptr},
    {"BUF", 1, 0, 1, nullptr, nullptr, nullptr},
    {"INV", 1, 2, 1, nullptr, nullptr, nullptr},
    {"AND", 1, 0, 2, nullptr, nullptr, nullptr},
    {"NAND", 1, 2, 2, nullptr, nullptr, nullptr},
    {"OR", 1, 0, 3, nullptr, nullptr, nullptr},
    {"NOR", 1, 2, 3, nullptr, nullptr, nullptr},
    {"XOR", 1, 0, 4, nullptr, nullptr, nullptr},
    {"XNOR", 1, 2, 4, nullptr, nullptr, nullptr},
    {"TBUF", 9, 4, 0, "I T", "O", nullptr},
    {"PULLUP", 10, 4, 0, "", "O", "O"},
    {"IBUF", 4, 0, 0, "I", "O", "I"},
    {"OBUF", 4, 0, 0, "-I", "-O", "O"},
    {"OBUFZ", 4, 4, 0, "-I -T", "-O", "O"},
    {"OBUFT", 4, 4, 0, "-I -T", "-O", "O"},
    {"INFF", 3, 0, 0, "D -C GR", "Q O", "D"},
    {"INLAT", 3, 1, 0, "D -L GR", "Q O", "D"},
    {"OUTFF", 3, 0, 0, "-D -C GR", "Q", "Q"},
    {"OUTFFZ", 3, 4, 0, "-D -C -T GR", "O", "O"},
    {"OUTFFT", 3, 4, 0, "-D -C -T GR", "O", "O"},
    {"EQN", 18, 0, 0, nullptr, "O", nullptr},
    {"OSC", 5, 0, 0, "", "O", nullptr},
    {"ACLK", 6, 0, 0, "I", "O", "I"},
    {"GCLK", 6, 0, 0, "I", "O", "I"},
    {"IOB", 8, 0, 0, "O T IK OK", "I Q", nullptr},
    {"CLB", 7, 0, 0, "A B C D E K EC CE DI RD R", "X Y", nullptr},
    {"IOBMAP", 12, 0, 0, "O T IK OK", "I Q", nullptr},
    {"CLBMAP", 11, 0, 0, "A B C D E K EC CE DI RD R", "X Y", nullptr},
    {"TIMESPEC", 24, 0, 0, nullptr, nullptr, nullptr},
    {"MACRO", 13, 0, 0, nullptr, nullptr, nullptr},
};

const prim prims4[47] = {
    {"DFF", 2, 0, 0, "D -C CE RD SD GSR", "Q", nullptr},
    {"BUF", 1, 0, 1, nullptr, nullptr, nullptr},
    {"INV", 1, 2, 1, nullptr, nullptr, nullptr},
    {"AND", 1, 0, 2, nullptr, nullptr, nullptr},
    {"NAND", 1, 2, 2, nullptr, nullptr, nullptr},
    {"OR", 1, 0, 3, nullptr, nullptr, nullptr},
    {"NOR", 1, 2, 3, nullptr, nullptr, nullptr},
    {"XOR", 1, 0, 4, nullptr, nullptr, nullptr},
    {"XNOR", 1, 2, 4, nullptr, nullptr, nullptr},
    {"TBUF", 9, 4, 0, "I T", "O", nullptr},
    {"PULLUP", 10, 4, 0, "", "O", "O"},
    {"IBUF", 4, 0, 0, "I", "O", "I"},
    {"OBUF", 4, 0, 0, "I GTS", "-O", "O"},
    {"OBUFT", 4, 4, 0, "-I -T GTS", "-O", "O"},
    {"INFF", 3, 0, 0, "D -C GSR", "Q O", "D"},
    {"INREG", 3, 0, 0, "D -C GSR", "Q QM", "D"},
    {"INLAT", 3, 1, 0, "D -L GSR", "Q O", "D"},
    {"OUTFF", 3, 0, 0, "-D -C GSR GTS", "Q", "Q"},
    {"OUTFFT", 3, 4, 0, "-D -C -T GSR GTS", "O", "O"},
    {"IOB", 8, 0, 0, "O T -IK -OK", "I Q QM", nullptr},
    {"CLB", 7, 0, 0, "F1 F2 F3 F4 G1 G2 G3 G4 K C1 C2 C3 C4", "X XQ Y YQ", nullptr},
    {"MACRO", 13, 0, 0, nullptr, nullptr, nullptr},
    {"RAM", 14, 0, 0, "A0 A1 A2 A3 A4 WE D", "O", nullptr},
    {"ROM", 14, 0, 0, "A0 A1 A2 A3 A4", "O", nullptr},
    {"WAND", 15, 0, 0, "I", "-O", nullptr},
    {"WORAND", 15, 0, 0, "I1 I2", "O", nullptr},
    {"PULLDOWN", 16, 4, 0, "", "O", "O"},
    {"BUFGP", 17, 0, 0, "I", "O", nullptr},
    {"BUFGS", 17, 0, 0, "I", "O", nullptr},
    {"EQN", 18, 0, 0, nullptr, "O", nullptr},
    {"BITCFG", 19, 0, 0, "", "", nullptr},
    {"CARRY", 20, 0, 0, "A0 B0 A1 B1 CI UD", "COUT0 COUT1", nullptr},
    {"OSC4", 5, 0, 0, "", "F8M F500K F16K F490 F15", nullptr},
    {"BSCAN", 21, 0, 0, "TDI TMS TCK TDO1 TDO2", "TDO DRCK IDLE SEL1 SEL2", nullptr},
    {"RDBK", 21, 0, 0, "TRIG", "DATA RIP", nullptr},
    {"RDCLK", 21, 0, 0, "I", "", nullptr},
    {"STARTUP", 21, 0, 0, "GSR GTS CLK", "Q2 Q3 Q1Q4 DONEIN", nullptr},
    {"TDI", 21, 0, 0, "", "I", nullptr},
    {"TMS", 21, 0, 0, "", "I", nullptr},
    {"TCK", 21, 0, 0, "", "I", nullptr},
    {"MD0", 21, 0, 0, "", "I", nullptr},
    {"MD2", 21, 0, 0, "", "I", nullptr},
    {"TDO", 21, 0, 0, "O", "", nullptr},
    {"MD1", 21, 0, 0, "O", "", nullptr},
    {"FMAP", 22, 0, 0, "I1 I2 I3 I4", "O", nullptr},
    {"HMAP", 23, 0, 0, "I1 I2 I3", "O", nullptr},
    {"TIMESPEC", 24, 0, 0, nullptr, nullptr, nullptr},
};

const prim* prims = nullptr;
int numprim = 0;
const char* const maptypes[4] = {"PUC", "PLC", "PUO", "PLO"};

int maptype(const char* text) {
  for (int i = 0; i < 4; ++i)
    if (fstrcmp(maptypes[i], text) == 0) return i;
  return -1;
}

int primkind(int index) {
  if (index < 0) return index;
  if (!prims || index >= numprim) return -1;
  return prims[index].kind;
}

const prim* primrow(int index) {
  if (index < 0 || !prims || index >= numprim) return nullptr;
  return &prims[index];
}

bool priminverts(int index) {
  const prim* p = primrow(index);
  return p && (p->flags & 2);
}

const char* primname(int index) {
  const prim* p = primrow(index);
  return p ? nz(p->name) : "";
}

void reset_prims() {
  prims = nullptr;
  numprim = 0;
}

}  // namespace torvask
