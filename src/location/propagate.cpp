// Carries the LOC of a non-primitive symbol down to the symbols of the
// network below it, level by level.
#include "location/propagate.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "location/locutil.h"
#include "netlist/instpath.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// True when the value of the LOC text matches the pattern.
bool valuematches(const char* text, const char* pattern) {
  char* value = nullptr;
  if (!getval(text, &value) || !value) return false;
  return patmatch(value, pattern) != 0;
}

}  // namespace

int getval(const char* text, char** value) {
  if (value) *value = nullptr;
  if (!text || !*text) return 0;
  char* copy = stralloc(text);
  char* p = copy;
  while (*p && *p != '=' && *p != '>') ++p;
  if (*p) {
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p && value) *value = p;
  }
  return 1;
}

int get_loc_type(const zebloc* z) {
  if (!z) return LT_NONE;
  char* value = nullptr;
  if (!getval(z->text, &value) || !value) return LT_NONE;

  constexpr int COUNT = 40, WIDTH = 64;
  char table[COUNT * (WIDTH + 1)];
  if (tokenize(value, ";", table, COUNT, WIDTH) < 1) return LT_NONE;
  int pos = 0;
  const char* word = stok(table, &pos);
  if (!word) return LT_NONE;

  static const char* const sides[] = {"T",  "R",  "B",  "L",  "TL", "TR",
                                      "RT", "RB", "BR", "BL", "LB", "LT"};
  for (const char* s : sides)
    if (sameword(word, s)) return LT_IO;

  char head[5];
  size_t len = std::strlen(word);
  size_t n = len < 4 ? len : 4;
  std::memcpy(head, word, n);
  head[n] = '\0';

  if (patmatch(head, "PAD*")) return LT_IO;
  if (patmatch(head, "PU.*")) return LT_PULLUP;
  if (patmatch(head, "DEC*")) return LT_DEC;
  if (sameword(head, "TBUF")) return LT_TBUF;
  if (n >= 2 && head[1] >= '0' && head[1] <= '9') return LT_IO;
  if (n >= 1 && n <= 2 && (isletter(head[0]) || (n == 2 && isletter(head[1])))) return LT_BLOCK;
  if (patmatch(head, "CLB*")) return LT_BLOCK;
  return LT_NONE;
}

loc* assign_sym_loc(sym* s, sym* parentsym, int loctype, network* net) {
  if (!s || !parentsym || !parentsym->loc || !parentsym->loc->text) return nullptr;
  const char* ptext = parentsym->loc->text;
  int k = primkind(s->prim);

  enum { NONE, BLOCK, IO } parser = NONE;
  if (loctype == LT_BLOCK &&
      kindin(k, {KIND_GATE, KIND_FLIPFLOP, KIND_CLB, KIND_CLBMAP, KIND_MACRO, KIND_MEMORY, KIND_EQN,
                 KIND_BITCFG, KIND_CARRY, KIND_FMAP, KIND_HMAP})) {
    parser = BLOCK;
  } else if (loctype == LT_IO &&
             kindin(k, {KIND_IOREG, KIND_IOBUF, KIND_IOB, KIND_IOBMAP, KIND_MACRO})) {
    parser = IO;
  } else if (loctype == LT_PULLUP && kindin(k, {KIND_PULLUP, KIND_MACRO})) {
    parser = (net && net->family == FAMILY3 && valuematches(ptext, "PU.*")) ? IO : BLOCK;
  } else if (kindin(k, {KIND_WIREDAND, KIND_MACRO})) {
    if (valuematches(ptext, "DEC*")) parser = IO;
  }
  if (parser == NONE) return nullptr;

  s->loc = mkzebloc();
  s->loc->text = stralloc(ptext);
  loc* result =
      parser == BLOCK ? getclbloc(s->name, "SYM", s->loc, k) : getioloc(s->name, "SYM", s->loc);
  if (result)
    s->loc->locs = result;
  else
    s->loc = nullptr;
  return result;
}

namespace {

// What a network inherits from the LOC of the instance it expands.
void inherit(network* net, sym* parentsym, int loctype) {
  if (!parentsym || !parentsym->loc) return;
  for (sym* s = net->syms; s; s = s->next) {
    if (s->loc) continue;
    loc* r = assign_sym_loc(s, parentsym, loctype, net);
    if (r) s->loc->locs = r;
  }
  for (sym* s = net->macros; s; s = s->next) {
    if (!s->loc) {
      loc* r = assign_sym_loc(s, parentsym, loctype, net);
      if (r) s->loc->locs = r;
    } else if (!s->loc->locs) {
      loc* r = getclbloc(s->name, "SYM", s->loc, primkind(s->prim));
      s->loc->locs = r;
      if (!r) s->loc = nullptr;
    }
  }
}

}  // namespace

void propogate_locs(network* net, sym* parentsym, int loctype) {
  // The way down is kept on the heap, one level per network: a level ends when
  // its instances are done, or at once on a LOC that cannot be carried down
  // (its later instances, and the networks below them, then get nothing).
  struct level {
    network* net;
    sym* cur;  // the instance whose network is being visited; null before the first
  };
  std::vector<level> way;
  auto arrive = [&way](network* n, sym* ps, int t) {
    if (!n) return;
    inherit(n, ps, t);
    way.push_back({n, nullptr});
  };
  arrive(net, parentsym, loctype);
  while (!way.empty()) {
    level& at = way.back();
    sym* m = at.cur ? at.cur->next : at.net->macros;
    while (m && !m->loc) m = m->next;  // an instance without LOC is not visited
    if (!m) {
      way.pop_back();
      continue;
    }
    at.cur = m;
    const int t2 = get_loc_type(m->loc);
    loc* r;
    if (t2 == LT_IO || t2 == LT_DEC || (t2 == LT_PULLUP && at.net->family == FAMILY3)) {
      r = getioloc(m->name, "SYM", m->loc);
    } else if (t2 == LT_BLOCK) {
      r = getclbloc(m->name, "SYM", m->loc, primkind(m->prim));
    } else {
      const msgabout about = aboutinstance(m->rare().subnet);
      say(msgs::W292_LOC_SYNTAX, m->name ? m->name : "");
      way.pop_back();
      continue;
    }
    m->loc->locs = r;
    if (!r) m->loc = nullptr;
    arrive(m->rare().subnet, m, t2);
  }
}

}  // namespace torvask
