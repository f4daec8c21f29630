// Copies of a network as the reader left it, for the instances of a cell: the
// records are the copy's own, the texts are shared (a text is never written
// once made).
#pragma once
#include <cstddef>
#include <cstdint>

namespace torvask {

struct network;
struct sig;
struct sym;
struct bus;
struct pin;

// Where the records of a copy lie: arrays of the signals in list order, of
// the symbols (the list of primitives, then the non-primitive ones), of the
// buses in list order and of the pins (symbol by symbol, in the same order).
struct netlayout {
  const sig* sigs = nullptr;
  std::size_t nsigs = 0;
  const sym* syms = nullptr;
  std::size_t nsyms = 0;
  std::size_t nprims = 0;  // the first nprims of syms are the primitives' list
  const bus* buses = nullptr;
  std::size_t nbuses = 0;
  const pin* pins = nullptr;
  std::size_t npins = 0;
};

// Fills `to` (a network just made, holding nothing but its file name) with a
// copy of everything `from` (a network as read) holds; its name indexes are
// made on first use. `layout` receives where the copy's records lie. Returns
// false, leaving `to` unusable, when `from` holds what only a later phase of
// the merge makes (a bound signal, a name prefix, an expanded symbol) or a
// link to a record it does not hold.
bool copynetwork(const network* from, network* to, netlayout* layout);

// How to make further copies of a copy made by copynetwork.
struct cellplan {
  const network* from = nullptr;
  netlayout layout;
  std::uint32_t rarefirst[3] = {};  // its side records: symbols, pins, signals
  std::uint32_t rarecount[3] = {};
  std::size_t latebytes = 0;  // the memory finishcopy fills beyond the arrays
  bool ok = false;            // false: make no copies from it
};
cellplan plancopies(const network* from, const netlayout& layout);

// A copy begun and not yet finished.
struct netcopyjob {
  const cellplan* plan;
  network* to;
  sig* sigs;
  sym* syms;
  bus* buses;
  pin* pins;
  unsigned char* late;
  std::uint32_t rarefirst[3];
};
// Begins a copy into `to` on the calling thread: every piece of memory it
// needs, the network's own fields and lists, and its non-primitive symbols
// complete (the expansion goes on from them). The signals, the buses and the
// primitives are linked where they will lie but hold nothing until
// finishcopy: nothing may read them before.
netcopyjob startcopy(const cellplan& plan, network* to);
// Fills what startcopy left; allocates nothing, so that copies of many
// instances can be finished at once on several threads.
void finishcopy(const netcopyjob& job);

}  // namespace torvask
