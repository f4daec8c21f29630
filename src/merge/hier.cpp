// Sorting symbols between the two symbol lists, hierarchical name prefixes and
// hierarchy ids.
#include "merge/hier.h"

#include <cstdio>
#include <cstring>

#include "netlist/netlist.h"
#include "support/aloc.h"

namespace torvask {

// One bit per hierarchy id 0..1023; the highest bit of a byte is its lowest id.
unsigned char idarray[128];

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

}  // namespace

void movemac(network* net, int mode) {
  sym* pred = nullptr;
  sym* cur = net->macros;
  while (cur) {
    const bool moves = mode == 0 ? cur->def != nullptr : cur->subnet == nullptr;
    if (moves) {
      cur = movesym(net, pred, cur);
      continue;
    }
    if (mode == 1) movemac(cur->subnet, 1);
    pred = cur;
    cur = cur->next;
  }
}

void dohier(network* net) {
  if (!net->parent) {
    strnode* top = alocT<strnode>();
    top->str = static_cast<char*>(aloc(1, 1));
    net->prefix = top;
  }
  const char* ptext = net->prefix && net->prefix->str ? net->prefix->str : "";
  const size_t plen = std::strlen(ptext);

  for (sym* s = net->macros; s; s = s->next) {
    if (!s->subnet) continue;
    const char* name = s->name ? s->name : "";
    const size_t nlen = std::strlen(name);
    strnode* node = alocT<strnode>();
    node->str = static_cast<char*>(aloc(static_cast<unsigned>(plen + nlen + 2), 1));
    std::memcpy(node->str, ptext, plen);
    std::memcpy(node->str + plen, name, nlen);
    node->str[plen + nlen] = '/';
    node->str[plen + nlen + 1] = '\0';
    if (net->prefixtail)
      net->prefixtail->next = node;
    else
      net->prefixes = node;
    net->prefixtail = node;
    s->subnet->prefix = node;
    dohier(s->subnet);
  }

  for (sym* s = net->syms; s; s = s->next)
    if (!s->prefix) s->prefix = net->prefix;
  for (sym* s = net->macros; s; s = s->next)
    if (!s->prefix) s->prefix = net->prefix;
  for (sig* g = net->sigs; g; g = g->next)
    if (!g->prefix) g->prefix = net->prefix;
}

void track_old_ids(network* net) {
  for (sym* s = net->macros; s; s = s->next)
    if (s->subnet) track_old_ids(s->subnet);
  for (hierg* h = net->hiergs; h; h = h->next)
    if (h->id >= 0 && h->id <= 1023) idarray[h->id >> 3] |= idmask(h->id);
}

void add_hierg_ids(network* net) {
  for (sym* s = net->macros; s; s = s->next)
    if (s->subnet) add_hierg_ids(s->subnet);
  if (net->hierid == -1) assignid(net);
}

void assignid(network* net) {
  int id = -1;
  if (idarray[0] < 0x7F) {
    // One of ids 1..7 is free (the bit of id 0 is never set).
    for (int n = 1; n < 8; ++n)
      if (!(idarray[0] & idmask(n))) {
        id = n;
        break;
      }
  } else {
    for (int b = 1; b < 128 && id < 0; ++b) {
      if (idarray[b] == 0xFF) continue;
      for (int n = b * 8; n < b * 8 + 8; ++n)
        if (!(idarray[b] & idmask(n))) {
          id = n;
          break;
        }
    }
  }
  if (id < 0) {
    std::printf("ERROR: More than 1024 nets in hierarchy!!!!!! id not set! \n");
    return;
  }
  idarray[id >> 3] |= idmask(id);
  net->hierid = id;
  for (hierg* h = net->hiergs; h; h = h->next)
    if (h->parentid == 0) h->parentid = id;
  for (sym* s = net->syms; s; s = s->next)
    if (s->hierg == -1) s->hierg = id;
}

void reset_hier() { std::memset(idarray, 0, sizeof idarray); }

}  // namespace torvask
