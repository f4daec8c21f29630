// Moving non-primitive symbols, name prefixes and hierarchy ids.
#pragma once

namespace torvask {

struct network;

extern unsigned char idarray[128];

void movemac(network* net, int mode);
void dohier(network* net);
void track_old_ids(network* net);
void add_hierg_ids(network* net);
void assignid(network* net);

// Run state: idarray. The reset clears it.
void reset_hier();

}  // namespace torvask
