// The name index of a network's signals: a hash of the case-folded names for
// lookups and the structure that finds each new signal's place in
// network.sigs without walking the list.
#pragma once
#include <cstdint>
#include <vector>

#include "netlist/netlist.h"

namespace torvask {

// The signal whose name equals `name` apart from ASCII letter case, or null.
// `hash` is foldhash(name), for a caller that adds the name after a miss.
sig* sigindex_find(network* net, const char* name);
sig* sigindex_find(network* net, const char* name, std::uint32_t hash);
// A copy of a cell, made for an instance, finds its signals through the index
// of the cell's own copy: the two lists hold the same names in the same
// order, each lying in one array.
struct sigborrow {
  const network* from;  // the cell's copy, which never changes
  const sig* frombase;  // its signals' array
  sig* base;            // the instance's
};
// Lets `to` find its signals through `from`'s index until a signal is added
// to it; `from`'s index is made now, so that look-ups on any thread only read.
void sigindex_borrow(network* to, const sigborrow* b);

// Makes the index of a network that has signals and none yet (a look-up
// makes it on first use otherwise), so that look-ups from several threads
// then only read.
void sigindex_ready(network* net);
// The network's signals in the order of its list when the list was made by
// settling, kept for a big list only (empty otherwise). Later changes to the
// list do not show here: a reader checks the links before trusting it.
const std::vector<sig*>& sigs_listed_at_settle(const network* net);

// Links a new signal into network.sigs at the place the insertion walk gives
// and enters it in the index (under `hash`, the foldhash of its name).
void sigindex_add(network* net, sig* s, std::uint32_t hash);

}  // namespace torvask
