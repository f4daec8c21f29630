// Constructors and lookups of the network records.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/pinindex.h"
#include "netlist/prims.h"
#include "netlist/pwrindex.h"
#include "netlist/sigindex.h"
#include "support/aloc.h"
#include "support/fold.h"
#include "support/workers.h"
#include "support/xstr.h"

namespace torvask {

// Ids start at 1, since the count is returned after its increment; the setrare methods rely on
// this and read 0 as "no record yet". A full block is never resized, only followed by another, so
// references to earlier records stay valid as the table grows.
template <class R>
std::uint32_t raretable<R>::make(const R& none) {
  if (count_ % BLOCK == 0) blocks_.push_back(static_cast<R*>(aloc(BLOCK, sizeof(R))));
  blocks_.back()[count_ % BLOCK] = none;
  return ++count_;
}

// Hands out n consecutive ids and gives the first: with 5 records in use, reserve(3) returns 6 and
// leaves the count at 8. Unlike make, it writes no initial value into the records.
template <class R>
std::uint32_t raretable<R>::reserve(std::uint32_t n) {
  const std::uint32_t first = count_ + 1;
  while (blocks_.size() * BLOCK < std::size_t(count_) + n)
    blocks_.push_back(static_cast<R*>(aloc(BLOCK, sizeof(R))));
  count_ += n;
  return first;
}

// Forgets the blocks without freeing them. Ids handed out before are invalid from here on, as
// numbering restarts at 1.
template <class R>
void raretable<R>::reset() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  count_ = 0;
}

// The member bodies are in this source file, so a table of a further record type needs its own
// instantiation here.
template class raretable<symrare>;
template class raretable<pinrare>;
template class raretable<sigrare>;

symrare& sym::setrare() {
  if (!more) more = symrares().make(symrare_none);
  return symrares()[more];
}

pinrare& pin::setrare() {
  if (!more) more = pinrares().make(pinrare_none);
  return pinrares()[more];
}

sigrare& sig::setrare() {
  if (!more) more = sigrares().make(sigrare_none);
  return sigrares()[more];
}

// Keeps the pointer to name, not a copy, so the text must outlive the node. A null name adds a
// level of depth but no text.
prefixnode* mkprefix(const prefixnode* up, const char* name) {
  prefixnode* p = alocT<prefixnode>();
  p->up = up;
  if (name) {
    p->seg = name;
    p->seglen = std::strlen(name);
    // Below "top/" (length 4), the name "u1" gives 4 + 2 + 1 = 7, the length of "top/u1/".
    p->len = (up ? up->len : 0) + p->seglen + 1;  // the name and "/"
  } else {
    p->len = up ? up->len : 0;
  }
  p->depth = up ? up->depth + 1 : 0;
  return p;
}

std::string prefixstr(const prefixnode* p) {
  std::string text(p ? p->len : 0, '\0');
  // Filled from the end, one segment per level.
  for (std::size_t end = text.size(); p; p = p->up) {
    if (!p->seg) continue;
    // For "top/u1/", end goes from 7 to 6 for the slash, to 4 for "u1", then to 3 and 0 for "top".
    // It reaches 0 exactly because mkprefix summed the same segments into len.
    text[--end] = '/';
    end -= p->seglen;
    std::memcpy(&text[end], p->seg, p->seglen);
  }
  return text;
}

network* initnetwork(network** out) {
  network* net = alocT<network>();
  net->hierid = -1;
  if (out) *out = net;
  return net;
}

// The symbol is on no list yet; pushsym links it into a network.
sym* mksym() {
  sym* s = alocT<sym>();
  s->hierg = -1;
  s->prim = -1;
  s->maptype = MAP_NONE;
  return s;
}

namespace {
// `hash` is the foldhash of the name, computed once by the caller.
sig* newsig(network* net, char* name, std::uint32_t hash) {
  sig* s = alocT<sig>();
  s->name = name;
  s->dir = '?';
  sigindex_add(net, s, hash);
  return s;
}
}  // namespace

sig* lookupsig(network* net, const char* name) {
  if (!net || !name) return nullptr;
  return sigindex_find(net, name);
}

// Gives null only for null arguments; an unknown name gets a new signal, where lookupsig would
// give null.
sig* findsig(network* net, const char* name) {
  if (!net || !name) return nullptr;
  const std::uint32_t hash = foldhash(name);  // once, for the look-up and the new entry
  if (sig* s = sigindex_find(net, name, hash)) return s;
  return newsig(net, stralloc(name), hash);
}

namespace {

// The pin indexes of a run: over the symbol and the model symbol whose pins
// were looked up last.
struct pinindexstate {
  static constexpr stateslot slot = stateslot::pinindex;
  pinindex<sym, pin> sympins;
  pinindex<modsym, modpin> modpins;
};

// The pool of short pin names: open addressing over the name's bytes (at most
// POOLED of them, packed into the key), the table kept at most half full.
constexpr std::size_t POOLED = 7;
constexpr std::size_t POOLCAP = std::size_t(1) << 16;  // names pooled at most

struct pooledname {
  std::uint64_t key;  // 0: a free slot (an empty name is never pooled)
  char* text;
};

// The pool of pin names of a run, and the last model symbol made and its
// owner, so that appending needs no walk.
struct netutilstate {
  static constexpr stateslot slot = stateslot::netutil;
  std::vector<pooledname> namepool;
  std::size_t namepoolbits = 0;
  std::size_t namepoolcount = 0;
  sym* modowner = nullptr;
  modsym* modlast = nullptr;
  // The network pushsym pushes to, how many it pushed there, and from the
  // KEPT_LIST_MIN-th on its list oldest first; the lists kept so of big
  // networks pushed to before.
  const network* pushnet = nullptr;
  std::size_t pushcount = 0;
  bool pushkeep = false;
  std::vector<sym*> pushing;
  std::unordered_map<const network*, std::vector<sym*>> pushed;
};

}  // namespace

bool keepinglists() { return runthreads() > 1; }

// Pushing at the front leaves net->syms newest first, while the kept list runs oldest first.
void pushsym(network* net, sym* s) {
  s->next = net->syms;
  net->syms = s;
  netutilstate& st = state<netutilstate>();
  if (net != st.pushnet) {
    if (st.pushnet && !st.pushing.empty()) st.pushed[st.pushnet] = std::move(st.pushing);
    st.pushing.clear();
    // Coming back to a network drops its kept list and counts from 0 again. The list is rebuilt
    // from the whole chain once enough pushes follow, so symbols from earlier visits are not lost.
    st.pushed.erase(net);
    st.pushnet = net;
    st.pushcount = 0;
    st.pushkeep = keepinglists();
  }
  if (!st.pushkeep || ++st.pushcount < KEPT_LIST_MIN) return;
  if (st.pushcount > KEPT_LIST_MIN) {
    st.pushing.push_back(s);
    return;
  }
  // Reached once per visit, at exactly the KEPT_LIST_MIN-th push: the chain, s included, is copied
  // and reversed, and later pushes just append.
  for (sym* t = net->syms; t; t = t->next) st.pushing.push_back(t);
  std::reverse(st.pushing.begin(), st.pushing.end());
}

// An empty result means that no list is kept, not that the network has no symbols. The reference
// is to live state, which the next pushsym may change or move.
const std::vector<sym*>& syms_pushed(const network* net) {
  static const std::vector<sym*> none;
  netutilstate& st = state<netutilstate>();
  if (net == st.pushnet) return st.pushing;
  const auto it = st.pushed.find(net);
  return it == st.pushed.end() ? none : it->second;
}

pin* findpin(sym* sy, const char* name) {
  if (!sy || !name) return nullptr;
  pin* last;
  return state<pinindexstate>().sympins.find(sy, sy->pins, name, &last);
}

// If sy already has a pin of this name, that pin is returned unchanged and s is ignored. With a
// null sy, a new unattached pin is made every time.
pin* mkpin(sig* s, sym* sy, char* name, int linksig) {
  pin* last = nullptr;
  pinindex<sym, pin>* sympins = nullptr;
  if (sy) {
    sympins = &state<pinindexstate>().sympins;
    if (pin* old = sympins->find(sy, sy->pins, name, &last)) return old;
  }
  pin* p = alocT<pin>();
  p->name = name;
  p->sig = s;
  p->dir = '?';
  if (sy) {
    if (last)
      last->next = p;
    else
      sy->pins = p;
    sympins->appended(sy, last, p);
  }
  (void)linksig;  // a pin is not listed on its signal
  return p;
}

bus* mkbus(network* net) {
  bus* b = alocT<bus>();
  if (net) {
    b->next = net->buses;
    net->buses = b;
  }
  return b;
}

void addpwr_vdd(network* net, const char* name) {
  if (net && name) pwrlist_add(net, PWR_POWER, name);
}

void addpwr_gnd(network* net, const char* name) {
  if (net && name) pwrlist_add(net, PWR_GROUND, name);
}

modsym* mkmodsym(sym* sy) {
  modsym* m = alocT<modsym>();
  m->sym = sy;
  m->prim = -1;
  m->freq = m->period = m->thi = m->tlo = -1.0f;
  m->mode = -1;
  if (sy) {
    netutilstate& st = state<netutilstate>();
    // The remembered tail serves only while the owner is the same and nothing has been chained
    // behind it; otherwise the list is walked to its end.
    if (st.modowner == sy && st.modlast && !st.modlast->next) {
      st.modlast->next = m;
    } else {
      modsym** at = &sy->setrare().model;
      while (*at) at = &(*at)->next;
      *at = m;
    }
    st.modowner = sy;
    st.modlast = m;
  }
  return m;
}

modpin* findmodpin(modsym* ms, const char* name) {
  if (!ms || !name) return nullptr;
  modpin* last;
  return state<pinindexstate>().modpins.find(ms, ms->pins, name, &last);
}

// Works as mkpin does: a duplicate name gives back the existing pin, and a new one goes to the end
// of the list.
modpin* mkmodpin(modsym* ms, char* name) {
  modpin* last = nullptr;
  pinindex<modsym, modpin>* modpins = nullptr;
  if (ms) {
    modpins = &state<pinindexstate>().modpins;
    if (modpin* old = modpins->find(ms, ms->pins, name, &last)) return old;
  }
  modpin* p = alocT<modpin>();
  p->name = name;
  p->dir = '?';
  p->pulsepol = '?';
  if (ms) {
    if (last)
      last->next = p;
    else
      ms->pins = p;
    modpins->appended(ms, last, p);
  }
  return p;
}

namespace {

// The top namepoolbits bits of the product pick the slot: 8 bits mean a shift by 56 and slots 0 to
// 255. The bits must not be 0, as a shift by 64 is undefined; poolgrow sets them before any slot
// is computed.
std::size_t poolslot(const netutilstate& st, std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - st.namepoolbits));
}

// Looks for neither duplicates nor a full table. The caller has ruled out the first, and the
// half-full limit guarantees the free slot that ends the probe.
void poolput(netutilstate& st, const pooledname& e) {
  const std::size_t mask = st.namepool.size() - 1;
  std::size_t i = poolslot(st, e.key);
  while (st.namepool[i].key) i = (i + 1) & mask;
  st.namepool[i] = e;
}

void poolgrow(netutilstate& st) {
  std::vector<pooledname> old;
  old.swap(st.namepool);
  st.namepoolbits = old.empty() ? 8 : st.namepoolbits + 1;
  st.namepool.assign(std::size_t(1) << st.namepoolbits, pooledname{0, nullptr});
  // The slot depends on the table size, so every entry is placed anew; the texts stay where they
  // are.
  for (const pooledname& e : old)
    if (e.key) poolput(st, e);
}

}  // namespace

// Equal short names can share one text, so a caller must not modify the result. Long names, and
// new ones once the pool is at its cap, get a text of their own.
char* pinname(const char* text) {
  if (!text) return nullptr;
  std::uint64_t key = 0;
  std::size_t n = 0;
  // Reads up to one byte past POOLED, so n == 8 marks a name as too long. "ab" packs to 0x6261; as
  // no name byte is 0, different short names have different keys.
  for (; n <= POOLED && text[n]; ++n)
    key |= std::uint64_t(static_cast<unsigned char>(text[n])) << (8 * n);
  if (n == 0 || n > POOLED) return stralloc(text);
  netutilstate& st = state<netutilstate>();
  if (st.namepool.empty()) poolgrow(st);
  const std::size_t mask = st.namepool.size() - 1;
  for (std::size_t i = poolslot(st, key); st.namepool[i].key; i = (i + 1) & mask)
    if (st.namepool[i].key == key) return st.namepool[i].text;
  char* copy = stralloc(text);
  if (st.namepoolcount >= POOLCAP) return copy;
  // With 256 slots, the 129th name gives 2 * 129 = 258 and doubles the table first. The mask above
  // is stale after that, so poolput computes its own.
  if (2 * (st.namepoolcount + 1) > st.namepool.size()) poolgrow(st);
  poolput(st, {key, copy});
  ++st.namepoolcount;
  return copy;
}

modext* mkmodext(network* net) {
  modext* m = alocT<modext>();
  if (net) {
    m->next = net->modexts;
    net->modexts = m;
  }
  return m;
}

// The setup goes to the front of the symbol's list, or of the model symbol's only when sy is null;
// with both null it stays unattached.
setup* mksetup(sym* sy, modsym* ms) {
  setup* s = alocT<setup>();
  s->edge = '?';
  if (sy) {
    s->next = sy->rare().setups;
    sy->setrare().setups = s;
  } else if (ms) {
    s->next = ms->setups;
    ms->setups = s;
  }
  return s;
}

// Keeps the list descending by fstrcmp: inserting "b" into "c", "a" passes "c" and stops at "a". A
// signal that compares equal goes before those already there.
void sigs_insert_walk(network* net, sig* s) {
  sig** at = &net->sigs;
  while (*at && fstrcmp(s->name, (*at)->name) < 0) at = &(*at)->next;
  s->next = *at;
  *at = s;
}

// A null sigpin marks a signal as not yet on the aliases list, so the test must come before the
// assignment and alias must not be null. A second call only replaces the alias; linking again
// would corrupt the chain.
void setsigpin(network* net, sig* s, char* alias) {
  if (!s->rare().sigpin) {
    s->setrare().aliasnext = net->aliases;
    net->aliases = s;
  }
  s->setrare().sigpin = alias;
}

}  // namespace torvask
