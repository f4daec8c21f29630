// Carries instance LOCs down into the networks below them.
#pragma once

namespace torvask {

struct network;
struct sym;
struct zebloc;
struct loc;

// The shape of the first value of a LOC text (get_loc_type).
enum loctypecode {
  LT_NONE = 0,    // none of the shapes below, or no value
  LT_BLOCK = 2,   // a block: AB, CLB_R1C1, CLB.AB
  LT_IO = 3,      // a side, a PAD name or a name whose second character is a digit
  LT_PULLUP = 4,  // begins with PU.
  LT_DEC = 5,     // begins with DEC
  LT_TBUF = 6,    // begins with TBUF
};

void propogate_locs(network* net, sym* parentsym, int loctype);
int get_loc_type(const zebloc* z);
int getval(const char* text, char** value);
loc* assign_sym_loc(sym* s, sym* parentsym, int loctype, network* net);

}  // namespace torvask
