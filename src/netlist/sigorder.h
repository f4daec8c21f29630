// Finds the place of a new signal in network.sigs exactly as the insertion walk
// would (walk from the head while the new name compares lower; insert before
// the first name that is not greater), without walking the list.
#pragma once
#include <cstddef>
#include <vector>

#include "netlist/netlist.h"

namespace torvask {

struct sigorder;

sigorder* sigorder_make();
void sigorder_free(sigorder* o);
// Takes over a signal that is already at the end of the list built so far.
void sigorder_adopt(sigorder* o, sig* s);
// Links s into the list whose head is *head, at the place of the walk.
void sigorder_insert(sigorder* o, sig** head, sig* s);
// From now on the signals' own next links are left alone while the list
// grows; sigorder_chain makes them once at the end.
void sigorder_unchained(sigorder* o);
// Room for n signals in all.
void sigorder_reserve(sigorder* o, std::size_t n);
// Links the signals' next links in list order; gives the first signal. With
// `order`, the signals in list order are also put there. The structure gives
// up its memory first: only sigorder_free may follow.
sig* sigorder_chain(sigorder* o, std::vector<sig*>* order = nullptr);
// The memory the structure holds, in bytes.
std::size_t sigorder_bytes(const sigorder* o);

}  // namespace torvask
