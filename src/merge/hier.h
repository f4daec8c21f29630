// Moving non-primitive symbols, name prefixes and hierarchy ids.
#pragma once
#include "support/context.h"

namespace torvask {

struct network;

struct hierstate {
  static constexpr stateslot slot = stateslot::hier;
  unsigned char idarray[128] = {};  // the hierarchy ids taken, one bit each
};
inline unsigned char (&idarray())[128] { return state<hierstate>().idarray; }

// What movemac moves from a network's macros to its syms.
enum movemode {
  MOVE_DEFINED = 0,     // symbols with a DEF parameter, in this network only (after its read)
  MOVE_UNEXPANDED = 1,  // symbols left without a lower-level network, in the whole tree
};

void movemac(network* net, int mode);
void dohier(network* net);
void track_old_ids(network* net);
void add_hierg_ids(network* net);
void assignid(network* net);

}  // namespace torvask
