// Sorting symbols between the two symbol lists, hierarchical name prefixes and
// hierarchy ids.
#include "merge/hier.h"

#include <cstdio>
#include <cstring>

#include "merge/binding.h"
#include "netlist/netlist.h"
#include "support/messages.h"

namespace torvask {

// One bit per hierarchy id 0..1023; the highest bit of a byte is its lowest id.

namespace {

inline unsigned char idmask(int id) { return static_cast<unsigned char>(0x80u >> (id & 7)); }

// Unlinks cur from net->macros (pred is its predecessor, or null at the head),
// pushes it on the front of net->syms and gives the symbol that followed it.
sym* movesym(network* net, sym* pred, sym* cur) {
  sym* after = cur->next;
  if (pred)
    pred->next = after;
  else
    net->macros = after;
  cur->next = net->syms;
  net->syms = cur;
  return after;
}

// One walk over net->macros, moving every symbol that qualifies for the mode.
void movelist(network* net, int mode) {
  sym* pred = nullptr;
  sym* cur = net->macros;
  while (cur) {
    const bool moves =
        mode == MOVE_DEFINED ? cur->rare().def != nullptr : cur->rare().subnet == nullptr;
    if (moves) {
      cur = movesym(net, pred, cur);
      continue;
    }
    pred = cur;
    cur = cur->next;
  }
}

}  // namespace

void movemac(network* net, int mode) {
  if (mode == MOVE_DEFINED) {
    movelist(net, MOVE_DEFINED);
    return;
  }
  // Each network's list is sorted on arrival, then the walk goes down through
  // the symbols that stay: the moves of one network touch only its own lists,
  // so this ends exactly as moving and descending in turn would.
  walknets(
      net, [](network* n) { movelist(n, MOVE_UNEXPANDED); }, [](network*) {});
}

void dohier(network* net) {
  walknets(
      net,
      [](network* n) {
        if (!n->parent) n->prefix = mkprefix(nullptr, nullptr);
      },
      [](network* n, sym* s) {
        // The child's node names only the instance and links to this level's.
        prefixnode* node = mkprefix(n->prefix, s->name ? s->name : "");
        if (n->prefixtail)
          n->prefixtail->next = node;
        else
          n->prefixes = node;
        n->prefixtail = node;
        s->rare().subnet->prefix = node;
      },
      [](network*) {});
  // A symbol or signal without a node of its own is written under the prefix
  // of the network being written, which is its own network's: only the
  // signals that binding tied across levels need theirs, so the design's
  // records are not walked once more here.
  for (const boundsig& b : boundsignals())
    if (!b.s->prefix) b.s->prefix = b.net->prefix;
}

void track_old_ids(network* net) {
  walknets(
      net, [](network*) {},
      [](network* n) {
        for (hierg* h = n->hiergs; h; h = h->next)
          if (h->id >= 0 && h->id <= 1023) idarray()[h->id >> 3] |= idmask(h->id);
      });
}

void add_hierg_ids(network* net) {
  // Children before their parent.
  walknets(
      net, [](network*) {},
      [](network* n) {
        if (n->hierid == -1) assignid(n);
      });
}

void assignid(network* net) {
  int id = -1;
  if (idarray()[0] < 0x7F) {
    // One of ids 1..7 is free (the bit of id 0 is never set).
    for (int n = 1; n < 8; ++n)
      if (!(idarray()[0] & idmask(n))) {
        id = n;
        break;
      }
  } else {
    for (int b = 1; b < 128 && id < 0; ++b) {
      if (idarray()[b] == 0xFF) continue;
      for (int n = b * 8; n < b * 8 + 8; ++n)
        if (!(idarray()[b] & idmask(n))) {
          id = n;
          break;
        }
    }
  }
  if (id < 0) {
    say(msgs::HIERID_FULL);
    return;
  }
  idarray()[id >> 3] |= idmask(id);
  net->hierid = id;
  for (hierg* h = net->hiergs; h; h = h->next)
    if (h->parentid == 0) h->parentid = id;
  for (sym* s = net->syms; s; s = s->next)
    if (s->hierg == -1) s->hierg = id;
}

}  // namespace torvask
