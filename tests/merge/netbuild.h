// Small builders for hand-made networks used by the merge tests.
#pragma once
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "support/aloc.h"

namespace torvask::test {

inline network* mknet(const char* filename) {
  network* n = nullptr;
  initnetwork(&n);
  n->filename = stralloc(filename);
  return n;
}

// A non-primitive symbol pushed on the front of net->macros.
inline sym* addmacro(network* net, const char* name) {
  sym* s = mksym();
  s->name = stralloc(name);
  s->macro = 1;
  s->next = net->macros;
  net->macros = s;
  return s;
}

// A primitive symbol pushed on the front of net->syms.
inline sym* addprim(network* net, const char* name) {
  sym* s = mksym();
  s->name = stralloc(name);
  s->next = net->syms;
  net->syms = s;
  return s;
}

// Links a new network under the symbol, as the expansion does.
inline network* expand(network* parent, sym* s, const char* filename) {
  network* sub = mknet(filename);
  s->setrare().subnet = sub;
  sub->parent = parent;
  sub->parentsym = s;
  return sub;
}

inline pin* connect(sym* s, const char* pinname, sig* g) {
  return mkpin(g, s, stralloc(pinname), g ? 1 : 0);
}

// Appends one parsed IO entry to the signal's LOC.
inline loc* addloc(sig* g, const char* iotext, int form, int prohibit) {
  if (!g->rare().loc) g->setrare().loc = mkzebloc();
  loc* e = mkloc();
  e->iotext = stralloc(iotext);
  e->form = static_cast<int16_t>(form);
  e->prohibit = prohibit ? 1 : 0;
  loc** tail = &g->setrare().loc->locs;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return e;
}

inline void addsigparm(sig* g, const char* text) {
  strnode* n = static_cast<strnode*>(aloc(1, sizeof(strnode)));
  n->str = stralloc(text);
  n->next = g->rare().sigparms;
  g->setrare().sigparms = n;
}

}  // namespace torvask::test
