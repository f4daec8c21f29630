// Moving non-primitive symbols, name prefixes and hierarchy ids.
#pragma once

namespace torvask {

struct network;

extern unsigned char idarray[128];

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

// Run state: idarray. The reset clears it.
void reset_hier();

}  // namespace torvask
