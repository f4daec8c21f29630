// The name index of a network's signals: a hash of the case-folded names for
// lookups and the structure that finds each new signal's place in
// network.sigs without walking the list.
#pragma once
#include <cstdint>

#include "netlist/netlist.h"

namespace torvask {

// The signal whose name equals `name` apart from ASCII letter case, or null.
// `hash` is foldhash(name), for a caller that adds the name after a miss.
sig* sigindex_find(network* net, const char* name);
sig* sigindex_find(network* net, const char* name, std::uint32_t hash);
// Makes the index of a network that has signals and none yet (a look-up
// makes it on first use otherwise), so that look-ups from several threads
// then only read.
void sigindex_ready(network* net);
// Links a new signal into network.sigs at the place the insertion walk gives
// and enters it in the index (under `hash`, the foldhash of its name).
void sigindex_add(network* net, sig* s, std::uint32_t hash);

}  // namespace torvask
