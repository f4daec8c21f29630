// In-memory records of a netlist: one network per file read, linked into a tree.
// Records are allocated zero-filled with aloc and live until the process ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/xstr.h"  // stralloc, which every record constructor uses

namespace torvask {

struct zebloc;  // a LOC parameter (location/locutil.h)
struct network;
struct sym;
struct pin;
struct sig;

struct strnode {
  strnode* next;
  char* str;
};

// One level of a hierarchical name prefix. A network's node holds only the
// instance name of the symbol it expands and a link to the node of the network
// above; the full text (every instance name from the top down, each followed
// by "/"; empty at the top) is put together only where it is written. Symbols
// and signals share their network's node.
struct prefixnode {
  const prefixnode* up;  // node of the parent network; null at the top
  prefixnode* next;      // next node made by the same network for its children
  const char* seg;       // instance name; null for the top node, which adds nothing
  std::size_t seglen;
  std::size_t len;       // length of the full text
  std::uint32_t depth;   // number of nodes above this one
};

struct dsparm {
  dsparm* next;
  char* name;
  float value;  // -1.0 when the parameter has no value
  unsigned ds : 1;
};

struct cfg {
  cfg* next;
  char* text;
};

struct prog {
  prog* next;
  char* name;
  char* text;
};

struct pwr {
  char* name;
  pwr* next;
};

struct bus {
  bus* next;
  char* name;
  sig* members;  // member added last; the others follow through sig.busnext
  uint16_t count;
};

struct setup {
  setup* next;
  char* pin;
  char* clkname;
  char edge;  // '+' or '-'; '?' at creation
  float sumin, sumax;
  float holdmin, holdmax;
};

struct hierg {
  int id;
  char* type;
  char* name;
  char* filename;
  int parentid;
  zebloc* loc;
  hierg* next;
};

struct modpin {
  modpin* next;
  char* name;
  char dir;  // '?' at creation
  char* signame;
  strnode* parms;
  double dlymin, dlymax;
  char pulsepol;  // '?' at creation
  float pulsewidth;
  dsparm* dsparms;
  unsigned inv : 1;
  unsigned kflag : 1;
  unsigned iflag : 1;
  unsigned gflag : 1;
};

struct modsym {
  modsym* next;
  struct sym* sym;
  char* name;
  char* blknm;
  int prim;  // -1 at creation
  modpin* pins;
  zebloc* loc;
  strnode* parms;
  setup* setups;
  char* init;
  char* eqn;
  float freq, period, thi, tlo;  // -1.0 at creation
  int mode;                      // -1 at creation
  char* group;
  char* size;
  char* align;
  unsigned internal : 1;
  unsigned fast : 1;
  unsigned medfast : 1;
  unsigned slow : 1;
  unsigned medslow : 1;
  unsigned nodelay : 1;
  unsigned ns : 1;
};

struct modext {
  modext* next;
  struct sym* sym;
  char* signame;
};

struct sym {
  sym* next;
  char* name;
  int hierg;  // -1 at creation
  char* blknm;
  zebloc* loc;
  int prim;     // -1 at creation
  int maptype;  // -1 at creation
  char* type;
  char* file;
  strnode* parms;
  cfg* cfgs;
  pin* pins;
  setup* setups;
  modsym* model;
  char* init;
  char* eqn;
  float freq, period, thi, tlo;  // -1.0 at creation
  int mode;                      // -1 at creation
  char* def;
  char* group;
  char* size;
  char* align;
  unsigned internal : 1;
  unsigned fast : 1;
  unsigned medfast : 1;
  unsigned slow : 1;
  unsigned medslow : 1;
  unsigned dbl : 1;
  unsigned macro : 1;
  unsigned decode : 1;
  unsigned nodelay : 1;
  unsigned ns : 1;
  prefixnode* prefix;
  network* subnet;
  // Tail of pins, so that appending stays O(1).
  pin* pintail;
};

struct pin {
  struct sym* sym;
  pin* next;
  struct sig* sig;
  pin* signext;
  char* name;
  char dir;  // '?' at creation
  double dlymin, dlymax;
  char pulsepol;  // '?' at creation
  float pulsewidth;
  strnode* parms;
  dsparm* dsparms;
  unsigned inv : 1;
  unsigned pflag : 1;
  unsigned kflag : 1;
  unsigned iflag : 1;
  unsigned gflag : 1;
};

struct sig {
  sig* next;
  sig* left;
  sig* right;
  char* name;
  pin* pins;
  char* extpin;
  zebloc* loc;
  char* blknm;
  char* sigpin;
  int w;     // -1 at creation
  float sc;  // -1.0 at creation
  char* init;
  float freq, period, thi, tlo;  // -1.0 at creation
  strnode* sigparms;
  strnode* extparms;
  prefixnode* prefix;
  sig* boundto;
  struct bus* bus;
  sig* busnext;
  char dir;  // '?' at creation
  unsigned lflag : 1;
  unsigned xflag : 1;
  unsigned cflag : 1;
  unsigned nflag : 1;
  unsigned internal : 1;
  unsigned fast : 1;
  unsigned medfast : 1;
  unsigned slow : 1;
  unsigned medslow : 1;
  unsigned nodelay : 1;
  unsigned sflag : 1;
  unsigned scset : 1;
  unsigned vdd : 1;
  unsigned gnd : 1;
  unsigned ext : 1;
  unsigned ns : 1;
  // Next signal in the same bucket of the network's name index.
  sig* hashnext;
};

struct sigindex;  // name index of a network's signals (sigindex.cpp)
struct pwrindex;  // name index of a network's power lists (pwrindex.cpp)

struct network {
  char* parttype;
  int family;
  int version;
  char* filename;
  network* parent;
  sym* parentsym;
  int hierid;  // -1 at creation
  prefixnode* prefix;
  prefixnode* prefixes;
  prefixnode* prefixtail;
  hierg* hiergs;
  sym* syms;
  sig* sigs;
  sig* sigroot;
  sym* macros;
  modext* modexts;
  strnode* users;
  strnode* usertail;
  prog* progs;
  prog* progtail;
  pwr* vdd;
  pwr* gnd;
  bus* buses;
  // Tail of hiergs (file order, O(1) append) and the signal name index.
  hierg* hiergtail;
  sigindex* sigidx;
  pwrindex* pwridx;
};

network* initnetwork(network** out);
sym* mksym();
sig* mksig(network* net, char* name);
sig* findsig(network* net, const char* name);
// Lookup without creating: the signal of that name, or null.
sig* lookupsig(network* net, const char* name);
pin* mkpin(sig* s, sym* sy, char* name, int linksig);
// The pin of that name on the symbol (fstrcmp), or null.
pin* findpin(sym* sy, const char* name);
bus* mkbus(network* net);
pwr* findpwr(network* net, const char* name);
void addpwr_vdd(network* net, const char* name);
void addpwr_gnd(network* net, const char* name);
modsym* mkmodsym(sym* sy);
modpin* mkmodpin(modsym* ms, char* name);
// The model pin of that name (fstrcmp), or null.
modpin* findmodpin(modsym* ms, const char* name);
modext* mkmodext(network* net);
setup* mksetup(sym* sy, modsym* ms);

// A new prefix node below `up` for the instance `name` (the top node when
// `name` is null), not linked into any list.
prefixnode* mkprefix(const prefixnode* up, const char* name);
// The full text of a prefix ("" for null), built by walking up: O(depth).
std::string prefixstr(const prefixnode* p);

// The specified insertion walk over network.sigs (descending fstrcmp order),
// kept as the plain reference for any faster structure.
void sigs_insert_walk(network* net, sig* s);

// The network is complete: the structure that places new signals is given up
// (a later new signal rebuilds it from the list, at a cost linear in the list).
void sigs_settle(network* net);

// Run state: the name indexes of the networks' signals (reset_netlist) and
// the pin indexes of the symbol and model symbol read last (reset_pinindex);
// the records themselves belong to the allocator.
void reset_netlist();
void reset_pinindex();

// Visits `net` and every network below it in the order of a recursive walk:
// `arrive(n)` on reaching a network; then, for each symbol `s` of its macros in
// list order that has a subnet, `down(n, s)` followed by the whole walk below
// `s->subnet`; `leave(n)` when the list is done. A symbol's successor is read
// only after the walk below it has come back, as a recursive walk would.
// The way down is kept on the heap: a hierarchy may be hundreds of thousands
// of levels deep, far more than the call stack holds.
template <class Arrive, class Down, class Leave>
void walknets(network* net, Arrive&& arrive, Down&& down, Leave&& leave) {
  struct level {
    network* net;
    sym* cur;  // the symbol whose subnet is being walked; null before the first
  };
  std::vector<level> way;
  arrive(net);
  way.push_back({net, nullptr});
  while (!way.empty()) {
    level& at = way.back();
    sym* s = at.cur ? at.cur->next : at.net->macros;
    while (s && !s->subnet) s = s->next;
    if (!s) {
      network* done = at.net;
      way.pop_back();
      leave(done);
      continue;
    }
    at.cur = s;
    network* above = at.net;
    down(above, s);
    network* sub = s->subnet;
    arrive(sub);
    way.push_back({sub, nullptr});
  }
}

// The same walk with nothing to do on the way down.
template <class Arrive, class Leave>
void walknets(network* net, Arrive&& arrive, Leave&& leave) {
  walknets(net, arrive, [](network*, sym*) {}, leave);
}

}  // namespace torvask
