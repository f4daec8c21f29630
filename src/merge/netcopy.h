// Copies of a network as the reader left it, for the instances of a cell: the
// records are the copy's own, the texts are shared (a text is never written
// once made).
#pragma once
#include <cstddef>

namespace torvask {

struct network;
struct sig;
struct sym;
struct bus;

// Where a network's records lie when they lie in arrays, as in every copy:
// signals in list order, then symbols (the list of primitives, then the
// non-primitive ones), then buses in list order.
struct netlayout {
  const sig* sigs = nullptr;
  std::size_t nsigs = 0;
  const sym* syms = nullptr;
  std::size_t nsyms = 0;
  const bus* buses = nullptr;
  std::size_t nbuses = 0;
};

// Fills `to` (a network just made, holding nothing but its file name) with a
// copy of everything `from` holds; its name indexes are made on first use.
// `fromlayout` tells where the records of `from` lie when it is itself a copy
// (null for a network as read). `tolayout`, when given, receives the copy's
// layout. Returns false, leaving `to` unusable, when `from` holds what only a
// later phase of the merge makes (a bound signal, a name prefix, an expanded
// symbol) or a link to a record it does not hold.
bool copynetwork(const network* from, const netlayout* fromlayout, network* to,
                 netlayout* tolayout);

}  // namespace torvask
