// The name index of a network's signals: a hash of the case-folded names for
// lookups and the structure that finds each new signal's place in
// network.sigs without walking the list.
#pragma once
#include "netlist/netlist.h"

namespace torvask {

// The signal whose name equals `name` apart from ASCII letter case, or null.
sig* sigindex_find(network* net, const char* name);
// Links a new signal into network.sigs at the place the insertion walk gives
// and enters it in the index.
void sigindex_add(network* net, sig* s);

}  // namespace torvask
