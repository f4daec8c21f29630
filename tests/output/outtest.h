// Builders for hand-made networks and a capture of what a writer produces.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "common/testutil.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "output/netwrite.h"
#include "output/outbuf.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"

namespace torvask::test {

// What `fn` writes through an outbuf (of `bufsize` bytes, or the usual
// size), as bytes.
inline std::string render(const std::function<void(outbuf*)>& fn, std::size_t bufsize = 0) {
  char* data = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  {
    outbuf ob(f, bufsize ? bufsize : outbuf::default_capacity);
    fn(&ob);
    ob.drain();
  }
  std::fclose(f);
  std::string s(data, size);
  std::free(data);
  return s;
}

inline strnode* textnode(const char* text) {
  strnode* n = alocT<strnode>();
  n->str = stralloc(text);
  return n;
}

// The prefix node whose full text is `text`: one level for every name ended by
// "/" below a top node ("" gives the top node itself).
inline prefixnode* prefixfor(const char* text) {
  prefixnode* node = mkprefix(nullptr, nullptr);
  for (const char* seg = text; const char* slash = std::strchr(seg, '/'); seg = slash + 1)
    node = mkprefix(node, stralloc(std::string(seg, slash).c_str()));
  return node;
}

// Pushes a node on the front of a list, as the reader keeps unnamed parameters.
inline void pushparm(strnode** list, const char* text) {
  strnode* n = textnode(text);
  n->next = *list;
  *list = n;
}

inline loc* mkentry(const char* row, const char* col, bool prohibit = false) {
  loc* e = alocT<loc>();
  e->row = stralloc(row);
  e->col = stralloc(col);
  e->form = LF_ONE;
  e->prohibit = prohibit;
  return e;
}

inline loc* mkioentry(const char* text, bool prohibit = false) {
  loc* e = alocT<loc>();
  e->iotext = stralloc(text);
  e->form = LF_ONE;
  e->prohibit = prohibit;
  return e;
}

inline zebloc* mkzeb(const char* text, loc* entries) {
  zebloc* z = alocT<zebloc>();
  z->text = stralloc(text);
  z->locs = entries;
  return z;
}

// Each speed and what a SYM or EXT line says of it.
struct speedcase {
  speedclass speed;
  const char* text;
};
inline constexpr speedcase speedcases[] = {{speedclass::NONE, ""},
                                           {speedclass::FAST, ", FAST"},
                                           {speedclass::MEDFAST, ", MEDFAST"},
                                           {speedclass::SLOW, ", SLOW"},
                                           {speedclass::MEDSLOW, ", MEDSLOW"}};

class OutTest : public RunTest {
 protected:
  network* top = nullptr;
  options opts{};

  void SetUp() override {
    RunTest::SetUp();
    initnetwork(&top);
    setpart(top, "4005");
    top->filename = stralloc("top.qel");
    top->prefix = prefixfor("");
    std::snprintf(createtime(), sizeof createtime(), "Mon Jan  6 14:03:09 1992");
  }

  // A symbol of the given type, pushed on the front of `syms` (primitive or an
  // unexpanded non-primitive symbol).
  sym* addsym(network* net, const char* name, const char* type) {
    sym* s = mksym();
    s->name = stralloc(name);
    s->prim = symtype(net, type);
    if (s->prim < 0) {
      s->macro = 1;
      s->setrare().type = stralloc(type);
      s->prim = symtype(net, "MACRO");
    }
    s->next = net->syms;
    net->syms = s;
    return s;
  }

  // A non-primitive symbol of `parent` expanded into a new network, with the
  // prefix that prefixing gives it.
  network* expand(network* parent, const char* name, const char* type, const char* file) {
    sym* s = mksym();
    s->name = stralloc(name);
    s->macro = 1;
    s->setrare().type = stralloc(type);
    s->prim = symtype(parent, "MACRO");
    s->next = parent->macros;
    parent->macros = s;
    network* sub = initnetwork(nullptr);
    sub->filename = stralloc(file);
    sub->parent = parent;
    sub->parentsym = s;
    s->setrare().subnet = sub;
    sub->prefix = mkprefix(parent->prefix, s->name);
    return sub;
  }

  pin* addpin(sym* s, const char* name, char dir, sig* on) {
    pin* p = mkpin(on, s, stralloc(name), 1);
    p->dir = dir;
    return p;
  }
};

}  // namespace torvask::test
