// In-memory records of a netlist: one network per file read, linked into a tree.
// Records are allocated zero-filled with aloc and live until the process ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/context.h"
#include "support/xstr.h"  // stralloc, which every record constructor uses

namespace torvask {

struct zebloc;  // a LOC parameter (location/locutil.h)
struct network;
struct sym;
struct pin;
struct sig;

// The speed parameter of a symbol, a model symbol or an EXT record: FAST,
// MEDFAST, SLOW or MEDSLOW, the one given last; NONE when none was given.
enum class speedclass : std::uint8_t { NONE, FAST, MEDFAST, SLOW, MEDSLOW };
// Its parameter name; null for NONE.
constexpr const char* speedname(speedclass s) {
  switch (s) {
    case speedclass::FAST: return "FAST";
    case speedclass::MEDFAST: return "MEDFAST";
    case speedclass::SLOW: return "SLOW";
    case speedclass::MEDSLOW: return "MEDSLOW";
    case speedclass::NONE: break;
  }
  return nullptr;
}

// A text in a list: unnamed parameters, USER records.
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
  std::size_t len;      // length of the full text
  std::uint32_t depth;  // number of nodes above this one
};

// A DS- or DE- parameter of a pin.
struct dsparm {
  dsparm* next;
  char* name;       // the text after "DS-" or "DE-"
  float value;      // -1.0 when the parameter has no value
  unsigned ds : 1;  // DS- (set) or DE- (clear)
};

// A CFG command of a logic or I/O block (for BITCFG: a raw line of the group).
struct cfg {
  cfg* next;
  char* text;
};

// A PROG record kept from the file.
struct prog {
  prog* next;
  char* name;  // first field: the program name
  char* text;  // the rest of the record, commas included; null when empty
};

// A name of a PWR record, in the power or the ground list of its network.
struct pwr {
  char* name;
  pwr* next;
};

// A BUS record: its members are the signals name<index>.
struct bus {
  bus* next;
  char* name;
  sig* members;    // member added last; the others follow through sig.busnext
  uint16_t count;  // members added
};

// A SETUP record of a symbol or model symbol.
struct setup {
  setup* next;
  char* pin;               // data pin
  char* clkname;           // clock pin
  char edge;               // clock edge, '+' or '-'; '?' at creation
  float sumin, sumax;      // setup time, min and max
  float holdmin, holdmax;  // hold time, min and max
};

// A HIERG record: one node of the hierarchy of an earlier merge.
struct hierg {
  int id;
  char* type;      // type of the symbol the node stood for
  char* name;      // its instance name
  char* filename;  // the netlist it came from
  int parentid;    // 0 in a file stands for the file's own top, replaced by its network's id
  zebloc* loc;     // LOC parameter, parsed as a block location; null when none
  hierg* next;
};

// A PIN record of a model symbol. Model pins name their signal as text; they
// are not connected to sig records. Model groups are few, so their records
// keep every field, ordered so that none is padded.
struct modpin {
  modpin* next;
  char* name;
  char* signame;            // the signal as written
  strnode* parms;           // unnamed parameters, newest first
  dsparm* dsparms;          // newest first
  double dlymin, dlymax;    // the delay field: one value, or min:max
  float pulsewidth;         // PULSE minimum width
  char dir;                 // 'I' or 'O'; '?' at creation
  char pulsepol;            // PULSE polarity, '+' or '-'; '?' when no PULSE record named the pin
  unsigned char inv : 1;    // INV (each INV flips it)
  unsigned char kflag : 1;  // K
  unsigned char iflag : 1;  // I
  unsigned char gflag : 1;  // G
};
static_assert(sizeof(modpin) <= 64, "keep a model pin free of padding");

// A SYM record inside a MODEL group: always a primitive of the library.
struct modsym {
  modsym* next;                  // next symbol of the same model, file order
  struct sym* sym;               // the symbol that owns the model
  char* name;                    // instance name
  char* blknm;                   // BLKNM
  modpin* pins;                  // order of first mention
  zebloc* loc;                   // LOC
  strnode* parms;                // unnamed parameters, newest first
  setup* setups;                 // newest first
  char* init;                    // INIT
  char* eqn;                     // EQN
  char* group;                   // GROUP
  char* size;                    // SIZE
  char* align;                   // ALIGN
  float freq, period, thi, tlo;  // FREQ, PERIOD, THI, TLO; -1.0 when not given
  int mode;                      // MODE; -1 when not given
  std::int16_t prim;             // row in the primitive library; -1 at creation
  std::uint16_t internal : 1;    // INTERNAL
  speedclass speed : 3;          // FAST, MEDFAST, SLOW or MEDSLOW
  std::uint16_t nodelay : 1;     // NODELAY
  std::uint16_t ns : 1;          // THI/TLO were given in nanoseconds (the one read last decides)
};
static_assert(sizeof(modsym) <= 128, "keep a model symbol free of padding");

// A signal named by the pad pin of an IOB model: the reader reports two
// symbols whose models claim the same one.
struct modext {
  modext* next;
  struct sym* sym;  // the symbol whose model named it
  char* signame;
};

// Side records of one kind, numbered from 1 in the order they are made. A
// record names its side record by that number (0 while it has none): four
// bytes where a pointer would take eight. They lie in blocks from the
// allocator, filled in order; the numbers belong to the run.
template <class R>
class raretable {
 public:
  static constexpr std::uint32_t BLOCK = 1024;
  R& operator[](std::uint32_t n) const { return blocks_[(n - 1) / BLOCK][(n - 1) % BLOCK]; }
  // A new record holding `none`; its number.
  std::uint32_t make(const R& none);
  // Numbers for `n` records to be filled later (each before it is read); the
  // first of them. The records may then be filled on any thread, as long as
  // no record is made or reserved meanwhile.
  std::uint32_t reserve(std::uint32_t n);
  void reset();

 private:
  std::vector<R*> blocks_;
  std::uint32_t count_ = 0;
};

// The fields of a symbol that few symbols set: most parameters, the SETUP
// records and the MODEL group, and what only a non-primitive symbol has. A
// symbol without any of them has no such record.
struct symrare {
  strnode* parms;   // unnamed parameters, newest first
  cfg* cfgs;        // CFG commands, ascending fstrcmp order (BITCFG: raw lines, newest first)
  setup* setups;    // newest first
  modsym* model;    // the MODEL group, file order
  char* eqn;        // EQN
  char* def;        // DEF: such a symbol is kept as an ordinary symbol, never expanded
  char* group;      // GROUP
  char* size;       // SIZE
  char* align;      // ALIGN
  char* type;       // the type as written, kept only for a non-primitive symbol
  char* file;       // FILE: the netlist that defines a non-primitive symbol
  network* subnet;  // the network read for a non-primitive symbol; null when unexpanded
  float freq, period, thi, tlo;  // FREQ, PERIOD, THI, TLO; -1.0 when not given
  int mode;                      // MODE; -1 when not given
};
// What a symbol without its rare record reads.
inline constexpr symrare symrare_none{
    .parms = nullptr,
    .cfgs = nullptr,
    .setups = nullptr,
    .model = nullptr,
    .eqn = nullptr,
    .def = nullptr,
    .group = nullptr,
    .size = nullptr,
    .align = nullptr,
    .type = nullptr,
    .file = nullptr,
    .subnet = nullptr,
    .freq = -1.0f,
    .period = -1.0f,
    .thi = -1.0f,
    .tlo = -1.0f,
    .mode = -1,
};
inline raretable<symrare>& symrares();

// A symbol instance: a SYM record and its group. The links every walk
// follows, the name, the library row, the flags and the parameters most
// symbols of a design carry are here; the rest aside in a symrare.
struct sym {
  sym* next;           // next in whichever list of its network holds it
  char* name;          // instance name
  pin* pins;           // order of first mention
  char* blknm;         // BLKNM
  zebloc* loc;         // LOC: the text, and the parsed entries for kinds that take them
  char* init;          // INIT
  int hierg;           // HIERG parameter (1 or more), or the id given by numbering; -1 at creation
  std::uint32_t more;  // number of its rare record in symrares; 0 while none is set
  std::int16_t prim;   // row in the primitive library (MACRO for a non-primitive); -1 at creation
  std::int16_t maptype : 4;    // MAP parameter as a mapcode; MAP_NONE at creation
  std::uint16_t internal : 1;  // INTERNAL
  speedclass speed : 3;        // FAST, MEDFAST, SLOW or MEDSLOW
  std::uint16_t dbl : 1;       // DOUBLE
  std::uint16_t macro : 1;     // the type is not in the library: a non-primitive symbol
  std::uint16_t decode : 1;    // DECODE
  std::uint16_t nodelay : 1;   // NODELAY
  std::uint16_t ns : 1;        // THI/TLO were given in nanoseconds (the one read last decides)

  // The rare fields, or their values when none is set.
  const symrare& rare() const { return more ? symrares()[more] : symrare_none; }
  bool hasrare() const { return more != 0; }
  // The rare fields to write, made on the first call.
  symrare& setrare();
};
static_assert(sizeof(sym) <= 64, "a symbol is read by every walk over a design: keep it small");

// The fields of a symbol's pin that few pins set: the delay field, a PULSE
// record, the parameter lists. A pin without any of them has no such record.
struct pinrare {
  double dlymin, dlymax;  // the delay field: one value, or min:max
  strnode* parms;         // unnamed parameters, newest first
  dsparm* dsparms;        // newest first
  float pulsewidth;       // PULSE minimum width
  char pulsepol;          // PULSE polarity, '+' or '-'; '?' when no PULSE record named the pin
};
// What a pin without its rare record reads.
inline constexpr pinrare pinrare_none{
    .dlymin = 0.0,
    .dlymax = 0.0,
    .parms = nullptr,
    .dsparms = nullptr,
    .pulsewidth = 0.0f,
    .pulsepol = '?',
};
inline raretable<pinrare>& pinrares();

// A PIN record of a symbol: the links every walk follows, the name, the
// direction and the flags; the rest aside in a pinrare record.
// Its symbol is the one whose list holds it, and the pins of a signal are
// never listed: no walk needs either, and a design holds millions of pins.
struct pin {
  pin* next;        // next pin of the owner
  struct sig* sig;  // the signal; null for a pin known only from a PULSE record
  char* name;
  std::uint32_t more;  // number of its rare record in pinrares; 0 while none is set
  char dir;            // 'I', 'O' or 'B'; '?' at creation
  unsigned inv : 1;    // INV (each INV flips it)
  unsigned pflag : 1;  // P: the pin is locked (also every pin of a locked map symbol)
  unsigned kflag : 1;  // K
  unsigned iflag : 1;  // I
  unsigned gflag : 1;  // G

  // The rare fields, or their values when none is set.
  const pinrare& rare() const { return more ? pinrares()[more] : pinrare_none; }
  bool hasrare() const { return more != 0; }
  // The rare fields to write, made on the first call.
  pinrare& setrare();
};
static_assert(sizeof(pin) <= 32, "a pin is read by every walk over a design: keep it small");

// The fields of a signal that few signals set: those of an EXT record (its
// pad, LOC, block name, timing), those of SIG records (PIN, W, SC, their
// parameters) and the links of a bus. A signal without any has no such record.
struct sigrare {
  char* extpin;                  // EXT: the pad field (a pin number); null when empty
  zebloc* loc;                   // EXT: LOC
  char* blknm;                   // EXT: BLKNM
  char* init;                    // EXT: INIT
  char* sigpin;                  // SIG: PIN, the pin of the instantiating symbol it binds to
  strnode* sigparms;             // SIG: unnamed parameters, newest first
  strnode* extparms;             // EXT: unnamed parameters, newest first
  struct bus* bus;               // the bus whose member it is
  sig* busnext;                  // next member of the same bus
  sig* aliasnext;                // next signal of its network given a PIN= alias
  int w;                         // SIG: W; -1 when not given
  float sc;                      // SIG: the value of SC; -1.0 when none
  float freq, period, thi, tlo;  // EXT: FREQ, PERIOD, THI, TLO; -1.0 when not given
};
// What a signal without its rare record reads.
inline constexpr sigrare sigrare_none{
    .extpin = nullptr,
    .loc = nullptr,
    .blknm = nullptr,
    .init = nullptr,
    .sigpin = nullptr,
    .sigparms = nullptr,
    .extparms = nullptr,
    .bus = nullptr,
    .busnext = nullptr,
    .aliasnext = nullptr,
    .w = -1,
    .sc = -1.0f,
    .freq = -1.0f,
    .period = -1.0f,
    .thi = -1.0f,
    .tlo = -1.0f,
};
inline raretable<sigrare>& sigrares();

// The rare parts of the run's records.
struct rarestate {
  static constexpr stateslot slot = stateslot::rares;
  raretable<symrare> symrares;
  raretable<pinrare> pinrares;
  raretable<sigrare> sigrares;
};
inline raretable<symrare>& symrares() { return state<rarestate>().symrares; }
inline raretable<pinrare>& pinrares() { return state<rarestate>().pinrares; }
inline raretable<sigrare>& sigrares() { return state<rarestate>().sigrares; }

// A signal of a network: made only by findsig, unique under fstrcmp. SIG
// records give its flags, an EXT record makes it a port of its netlist (a pad
// at the top level), PWR records tie it to power or ground. The links, the
// name, the direction and the flags are here; the rest aside in a sigrare.
struct sig {
  sig* next;  // next in network.sigs (descending fstrcmp order of the names)
  char* name;
  prefixnode* prefix;  // the name prefix of its network (set after binding)
  sig* boundto;        // the upper-level signal this one was bound to; null when unbound
  std::uint32_t more;  // number of its rare record in sigrares; 0 while none is set
  char dir;  // EXT direction: 'B', 'I', 'O', 'T' or 'U'; '?' when none (binding may set it)
  unsigned lflag : 1;     // SIG: L
  unsigned xflag : 1;     // SIG: X
  unsigned cflag : 1;     // SIG: C, critical
  unsigned nflag : 1;     // SIG: N, non-critical
  unsigned internal : 1;  // EXT: INTERNAL, or direction 'U'
  speedclass speed : 3;   // EXT: FAST, MEDFAST, SLOW or MEDSLOW
  unsigned nodelay : 1;   // EXT: NODELAY
  unsigned sflag : 1;     // SIG: S (binding clears it below the top level)
  unsigned scset : 1;     // SIG: SC was given, with or without a value
  unsigned vdd : 1;       // named by a PWR record of polarity 1 (power)
  unsigned gnd : 1;       // named by a PWR record of polarity 0 (ground)
  unsigned ext : 1;       // an EXT record was read for it, or for a signal bound to it
  unsigned ownext : 1;    // an EXT record of its own netlist was read for it (binding leaves it)
  unsigned ns : 1;        // EXT: THI/TLO were given in nanoseconds (the one read last decides)

  // The rare fields, or their values when none is set.
  const sigrare& rare() const { return more ? sigrares()[more] : sigrare_none; }
  bool hasrare() const { return more != 0; }
  // The rare fields to write, made on the first call.
  sigrare& setrare();
};
static_assert(sizeof(sig) <= 40, "a signal is read by every walk over a design: keep it small");

struct sigindex;   // name index of a network's signals (sigindex.cpp)
struct sigborrow;  // the index a copy of a cell finds its signals through (sigindex.h)
struct pwrindex;   // name index of a network's power lists (pwrindex.cpp)

// One netlist file read, linked into the tree of the design through
// symrare.subnet (down) and parent, parentsym (up).
struct network {
  char* parttype;        // PART record or -p, as the family choice left it
  int family;            // familycode of that part type; FAMILY_NONE while none is set
  int version;           // from the version record
  char* filename;        // the file read
  network* parent;       // network whose symbol this one expands; null at the top
  sym* parentsym;        // that symbol
  int hierid;            // hierarchy id (0 at the top when numbering); -1 at creation
  prefixnode* prefix;    // prefix of every name of this network (set after binding)
  prefixnode* prefixes;  // the nodes made for the child networks, in order
  prefixnode* prefixtail;
  hierg* hiergs;    // HIERG records, file order
  sym* syms;        // primitives, newest first; symbols with DEF or left unexpanded move here
  sig* sigs;        // every signal, in descending fstrcmp order of the names
  sym* macros;      // non-primitive symbols, newest first; after the moves, the expanded ones
  modext* modexts;  // signals named by pad pins of IOB models, newest first
  strnode* users;   // USER records (the rest of each line), file order
  strnode* usertail;
  prog* progs;  // PROG records kept, file order
  prog* progtail;
  pwr* vdd;    // names of PWR records of polarity 1, order of first mention
  pwr* gnd;    // names of PWR records of polarity 0, order of first mention
  bus* buses;  // BUS records, newest first
  // Tail of hiergs (file order, O(1) append) and the name indexes.
  hierg* hiergtail;
  sigindex* sigidx;
  pwrindex* pwridx;
  const sigborrow* borrowed;  // while it has no index of its own: the cell's, by position
  // The signals given a PIN= alias, newest first (through sigrare.aliasnext),
  // so that binding finds the aliases without a walk over every signal.
  sig* aliases;
};

network* initnetwork(network** out);
sym* mksym();
// Lists of at least this many records are kept in list order as they are
// made (signals when settled, symbols as pushed), so that a writer on threads
// can cut the list into runs without following it link by link; one thread
// never reads them, and keeps none.
inline constexpr std::size_t KEPT_LIST_MIN = std::size_t(1) << 16;
bool keepinglists();

// Links a primitive symbol at the head of network.syms (newest first). A big
// network's symbols are also kept in the order pushed (see KEPT_LIST_MIN).
void pushsym(network* net, sym* s);
// The symbols pushed to net, oldest first, for a big network (empty
// otherwise). Later changes to the list do not show here: a reader checks
// the links before trusting it.
const std::vector<sym*>& syms_pushed(const network* net);
sig* findsig(network* net, const char* name);
// Lookup without creating: the signal of that name, or null.
sig* lookupsig(network* net, const char* name);
pin* mkpin(sig* s, sym* sy, char* name, int linksig);
// The text of a pin name, one copy for every pin (and model pin) of the run
// given the same short name: a design names its pins from a small vocabulary
// ("D", "Q", "I0"), repeated on every symbol. Longer names, and new names once
// the pool is full, get a copy of their own. Never modify the text.
char* pinname(const char* text);
// The pin of that name on the symbol (fstrcmp), or null.
pin* findpin(sym* sy, const char* name);
bus* mkbus(network* net);
// Gives the signal of `net` the PIN= alias `alias` and lists it among the
// network's aliased signals.
void setsigpin(network* net, sig* s, char* alias);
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

// The network's list is made only when it is settled: until then new signals
// are only indexed by name, and network.sigs must not be read. Networks read
// from the same file then share the work of ordering. No effect on a network
// whose list has begun.
void sigs_defer(network* net);

// Runs `read`, which fills a deferred network that has no signal yet, while
// another thread of the run (when there is one) places the new signals in
// the walk's order as they arrive; sigs_settle then takes that order instead
// of placing them itself. Otherwise it only runs `read`.
void sigs_read_placing(network* net, const std::function<void()>& read);

// The network is complete: its list is made if it was deferred, and the
// structure that places new signals is given up
// (a later new signal rebuilds it from the list, at a cost linear in the list).
// `again`: the same file may be read for other networks, whose order is then
// replayed from this one.
void sigs_settle(network* net, bool again = true);

// Visits `net` and every network below it in the order of a recursive walk:
// `arrive(n)` on reaching a network; then, for each symbol `s` of its macros in
// list order that has a subnet, `down(n, s)` followed by the whole walk below
// that subnet; `leave(n)` when the list is done. A symbol's successor is read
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
    while (s && !s->rare().subnet) s = s->next;
    if (!s) {
      network* done = at.net;
      way.pop_back();
      leave(done);
      continue;
    }
    at.cur = s;
    network* above = at.net;
    down(above, s);
    network* sub = s->rare().subnet;
    arrive(sub);
    way.push_back({sub, nullptr});
  }
}

// The same walk with nothing to do on the way down.
template <class Arrive, class Leave>
void walknets(network* net, Arrive&& arrive, Leave&& leave) {
  walknets(
      net, arrive, [](network*, sym*) {}, leave);
}

}  // namespace torvask
