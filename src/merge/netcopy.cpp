/*
 * Copies a network record by record, in two ways that share the same copying routines. The
 * one-step way walks the source's lists, lays signals, symbols, buses and pins out in arrays, and
 * redirects links through maps filled before the first record is copied. Its result can then be
 * measured as a pattern: the plan holds the range of side record numbers and the bytes needed, and
 * further copies find a link's target by its offset in the pattern's arrays. These copies allocate
 * in a first step and fill in a second, so plan and pattern must stay unchanged between the two.
 */
#include "merge/netcopy.h"

#include <unordered_map>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/sigindex.h"
#include "support/aloc.h"

namespace torvask {

namespace {

// Rounds up to a multiple of 16, so that records of different types can follow one another in a
// block and each starts on a 16-byte step: 40 becomes 48, and 48 stays 48.
constexpr std::size_t sidesize(std::size_t n) { return (n + 15) & ~std::size_t(15); }

// Where the small records of a copy come from: the run's allocator, or a
// block given out beforehand (filled in order, never past what was counted).
class sidemem {
 public:
  sidemem() = default;
  explicit sidemem(unsigned char* block) : at_(block) {}
  template <class T>
  T* make() {
    // Without a block each record is allocated by itself; with one, nothing here checks the end,
    // so the bytes counted in plancopies must cover every make that finishcopy causes.
    if (!at_) return alocT<T>();
    T* p = reinterpret_cast<T*>(at_);
    at_ += sidesize(sizeof(T));
    return p;
  }

 private:
  unsigned char* at_ = nullptr;
};

template <class T>
std::size_t chainbytes(const T* p) {
  // Adds up what copychain takes from a block for the same chain, with the same rounding per
  // record; the two must change together.
  std::size_t n = 0;
  for (; p; p = p->next) n += sidesize(sizeof(T));
  return n;
}

std::size_t zebbytes(const zebloc* z) {
  return z ? sidesize(sizeof(zebloc)) + chainbytes(z->locs) : 0;
}

// A copy of a chain of plain records (their texts shared); *tail receives
// its last node.
template <class T>
T* copychain(sidemem& mem, const T* p, T** tail = nullptr) {
  T* head = nullptr;
  // Points at the link the next copy goes into: first the head, then the next field of the copy
  // made last. An empty chain therefore gives null without a special case.
  T** at = &head;
  T* last = nullptr;
  for (; p; p = p->next) {
    T* n = mem.make<T>();
    *n = *p;
    // The assignment above also copied the source's link; cleared here, the last copy ends the new
    // chain instead of running on into the source's.
    n->next = nullptr;
    *at = n;
    at = &n->next;
    last = n;
  }
  if (tail) *tail = last;
  return head;
}

zebloc* copyzeb(sidemem& mem, const zebloc* z) {
  if (!z) return nullptr;
  zebloc* n = mem.make<zebloc>();
  n->text = z->text;
  n->locs = copychain(mem, z->locs);
  return n;
}

// Where each record of one kind went: by position when the source's records
// lie in one array, else through a map made before copying.
template <class T>
class moved {
 public:
  void arrayed(const T* from, std::size_t n, T* to) {
    from_ = reinterpret_cast<std::uintptr_t>(from);
    n_ = n;
    to_ = to;
  }
  void add(const T* from, T* to) { map_.emplace(from, to); }
  // The copy of `p`; null for null. A record the source does not hold makes
  // the copy fail.
  T* operator()(const T* p, bool* ok) const {
    if (!p) return nullptr;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
    // With 40-byte records from address 1000 and n_ of 3, address 1080 is record 2. Address 1120
    // is past the end and 1090 falls inside a record, so both go on to the map, which is empty
    // when only arrayed was called.
    if (from_ && at >= from_ && at < from_ + n_ * sizeof(T) && (at - from_) % sizeof(T) == 0)
      return to_ + (at - from_) / sizeof(T);
    auto it = map_.find(p);
    if (it != map_.end()) return it->second;
    *ok = false;
    return nullptr;
  }

 private:
  std::uintptr_t from_ = 0;
  std::size_t n_ = 0;
  T* to_ = nullptr;
  std::unordered_map<const T*, T*> map_;
};

// The copying of records, one kind at a time. Side records get numbers of
// their own, either made as they come or given by position within the
// numbers reserved for the copy.
class copier {
 public:
  moved<sig> sigs;
  moved<sym> syms;
  moved<bus> buses;
  // Once false it stays false: the copying goes on to the end, and copynetwork returns the flag as
  // its result.
  bool ok = true;

  // Numbers made as the records come.
  copier() = default;
  // Numbers by position: the source's side records are numbered from
  // plan.rarefirst, the copy's from `first`.
  copier(const cellplan& plan, const std::uint32_t first[3]) : positional_(true) {
    for (int k = 0; k < 3; ++k) {
      from_[k] = plan.rarefirst[k];
      to_[k] = first[k];
    }
  }

  void copysig(sidemem& mem, const sig* s, sig* n, sig* next) {
    *n = *s;
    n->next = next;
    if (s->prefix || s->boundto) ok = false;
    // The copied number is 0 here, so the copy reads the default values just as the source does.
    if (!s->more) return;
    // Worked on by value, so the source's side record keeps its own links. The copy needs a record
    // of its own: with the number left as copied, a write through setrare on one signal would show
    // in the other.
    sigrare r = s->rare();
    r.loc = copyzeb(mem, r.loc);
    r.sigparms = copychain(mem, r.sigparms);
    r.extparms = copychain(mem, r.extparms);
    r.bus = buses(r.bus, &ok);
    r.busnext = sigs(r.busnext, &ok);
    r.aliasnext = sigs(r.aliasnext, &ok);
    n->more = place(sigrares(), 2, s->more, r);
  }

  void copybus(const bus* b, bus* n, bus* next) {
    *n = *b;
    n->next = next;
    // Only the first member is redirected here; the others hang on busnext, which copysig
    // redirects signal by signal.
    n->members = sigs(b->members, &ok);
  }

  // The symbol and its pins, which go to `pinat` on (one after another).
  void copysym(sidemem& mem, const sym* s, sym* n, sym* next, pin* pinat) {
    *n = *s;
    n->next = next;
    n->loc = copyzeb(mem, s->loc);
    pin** at = &n->pins;
    *at = nullptr;
    for (const pin* p = s->pins; p; p = p->next) {
      // Taken from the caller's array in list order, so the pins of one symbol lie side by side.
      // The caller must leave room for as many pins as the symbol has.
      pin* c = pinat++;
      *c = *p;
      c->next = nullptr;
      c->sig = sigs(p->sig, &ok);
      if (p->more) {
        pinrare r = p->rare();
        r.parms = copychain(mem, r.parms);
        r.dsparms = copychain(mem, r.dsparms);
        c->more = place(pinrares(), 1, p->more, r);
      }
      *at = c;
      at = &c->next;
    }
    if (!s->more) return;
    symrare r = s->rare();
    if (r.subnet) ok = false;
    r.parms = copychain(mem, r.parms);
    r.cfgs = copychain(mem, r.cfgs);
    r.setups = copychain(mem, r.setups);
    // The source's chain is remembered first, because mat points at r.model and the next store
    // through it clears that field.
    const modsym* model = r.model;
    modsym** mat = &r.model;
    *mat = nullptr;
    for (const modsym* m = model; m; m = m->next) {
      modsym* c = mem.make<modsym>();
      *c = *m;
      c->next = nullptr;
      // The owner is looked up rather than set to n, so it too must be a symbol the source holds.
      c->sym = syms(m->sym, &ok);
      c->loc = copyzeb(mem, m->loc);
      c->parms = copychain(mem, m->parms);
      c->setups = copychain(mem, m->setups);
      modpin** pat = &c->pins;
      *pat = nullptr;
      for (const modpin* p = m->pins; p; p = p->next) {
        modpin* q = mem.make<modpin>();
        *q = *p;
        q->next = nullptr;
        q->parms = copychain(mem, p->parms);
        q->dsparms = copychain(mem, p->dsparms);
        *pat = q;
        pat = &q->next;
      }
      *mat = c;
      mat = &c->next;
    }
    // Stored last, when the chains in r are the copy's own. This replaces the source's number that
    // came with the whole-record assignment.
    n->more = place(symrares(), 0, s->more, r);
  }

  // The network's own fields and lists; `to` keeps its file name.
  void copyhead(sidemem& mem, const network* from, network* to) {
    // Saved around the assignment of the whole network, which would otherwise put the source's
    // file name in its place.
    char* filename = to->filename;
    *to = *from;
    to->filename = filename;
    // The place in the tree and the name indexes belong to the source network, so the copy starts
    // without them. The fields sigs, syms, macros and buses still point at the source's records
    // when this method returns; both callers set them afterwards.
    to->parent = nullptr;
    to->parentsym = nullptr;
    to->sigidx = nullptr;
    to->pwridx = nullptr;
    to->borrowed = nullptr;
    if (from->prefix || from->prefixes || from->prefixtail || from->parent) ok = false;
    to->hiergs = nullptr;
    to->hiergtail = nullptr;
    hierg** hat = &to->hiergs;
    for (const hierg* h = from->hiergs; h; h = h->next) {
      hierg* n = mem.make<hierg>();
      *n = *h;
      n->next = nullptr;
      n->loc = copyzeb(mem, h->loc);
      *hat = n;
      hat = &n->next;
      // Moves along with each copy, so it ends on the last one and stays null for an empty list.
      to->hiergtail = n;
    }
    modext** eat = &to->modexts;
    *eat = nullptr;
    for (const modext* e = from->modexts; e; e = e->next) {
      modext* n = mem.make<modext>();
      *n = *e;
      n->next = nullptr;
      n->sym = syms(e->sym, &ok);
      *eat = n;
      eat = &n->next;
    }
    to->users = copychain(mem, from->users, &to->usertail);
    to->progs = copychain(mem, from->progs, &to->progtail);
    to->vdd = copychain(mem, from->vdd);
    to->gnd = copychain(mem, from->gnd);
    to->aliases = sigs(from->aliases, &ok);
  }

 private:
  template <class R>
  std::uint32_t place(raretable<R>& table, int k, std::uint32_t more, const R& r) {
    if (!positional_) return table.make(r);
    // The distance from the first number is kept: if the pattern's signal records start at 101 and
    // this copy's at 501, record 103 becomes 503.
    const std::uint32_t n = to_[k] + (more - from_[k]);
    table[n] = r;
    return n;
  }

  bool positional_ = false;
  std::uint32_t from_[3] = {};
  std::uint32_t to_[3] = {};
};

template <class T>
T* alocarray(std::size_t n) {
  return n ? static_cast<T*>(aloc(static_cast<unsigned>(n), sizeof(T))) : nullptr;
}

template <class T>
T* nextof(T* array, std::size_t i, std::size_t end) {
  // The end is that of the list, not of the array: with 3 primitives and 5 symbols, symbol 2 gets
  // null although symbol 3 follows it in memory.
  return i + 1 < end ? &array[i + 1] : nullptr;
}

// The side records of a symbol and of its pins.
template <class F>
void symrares_of(const sym* s, F&& each) {
  // The kinds passed on, 0 for symbols and 1 for pins, are the indexes used in rarefirst and
  // rarecount; signals have 2.
  if (s->more) each(0, s->more);
  for (const pin* p = s->pins; p; p = p->next)
    if (p->more) each(1, p->more);
}

}  // namespace

bool copynetwork(const network* from, network* to, netlayout* layout) {
  netlayout l;
  for (const sig* s = from->sigs; s; s = s->next) ++l.nsigs;
  for (const sym* s = from->syms; s; s = s->next) ++l.nprims;
  // Both symbol lists share one array, so the count of all symbols starts from that of the
  // primitives.
  l.nsyms = l.nprims;
  for (const sym* s = from->macros; s; s = s->next) ++l.nsyms;
  for (const bus* b = from->buses; b; b = b->next) ++l.nbuses;
  for (const sym* s : {from->syms, from->macros})
    for (; s; s = s->next)
      for (const pin* p = s->pins; p; p = p->next) ++l.npins;
  sig* sigs = alocarray<sig>(l.nsigs);
  sym* syms = alocarray<sym>(l.nsyms);
  bus* buses = alocarray<bus>(l.nbuses);
  pin* pins = alocarray<pin>(l.npins);

  // Every new address is entered before any record is copied, since a link such as busnext may
  // lead to a record that comes later in the list.
  copier c;
  std::size_t i = 0;
  for (const sig* s = from->sigs; s; s = s->next) c.sigs.add(s, &sigs[i++]);
  i = 0;
  for (const sym* s : {from->syms, from->macros})
    for (; s; s = s->next) c.syms.add(s, &syms[i++]);
  i = 0;
  for (const bus* b = from->buses; b; b = b->next) c.buses.add(b, &buses[i++]);

  sidemem mem;
  c.copyhead(mem, from, to);
  i = 0;
  for (const sig* s = from->sigs; s; s = s->next, ++i)
    c.copysig(mem, s, &sigs[i], nextof(sigs, i, l.nsigs));
  to->sigs = l.nsigs ? sigs : nullptr;
  i = 0;
  for (const bus* b = from->buses; b; b = b->next, ++i)
    c.copybus(b, &buses[i], nextof(buses, i, l.nbuses));
  to->buses = l.nbuses ? buses : nullptr;
  // Moved on after each symbol by its number of pins, because copysym advances only its own copy
  // of the pointer.
  pin* pinat = pins;
  i = 0;
  for (const sym* s = from->syms; s; s = s->next, ++i) {
    c.copysym(mem, s, &syms[i], nextof(syms, i, l.nprims), pinat);
    for (const pin* p = s->pins; p; p = p->next) ++pinat;
  }
  // The index i runs on from the primitives, so the first symbol here lands at position nprims,
  // where macros is pointed below.
  for (const sym* s = from->macros; s; s = s->next, ++i) {
    c.copysym(mem, s, &syms[i], nextof(syms, i, l.nsyms), pinat);
    for (const pin* p = s->pins; p; p = p->next) ++pinat;
  }
  to->syms = l.nprims ? syms : nullptr;
  to->macros = l.nsyms > l.nprims ? &syms[l.nprims] : nullptr;

  l.sigs = sigs;
  l.syms = syms;
  l.buses = buses;
  l.pins = pins;
  // Handed out even when the copy failed; the return value tells whether it may be used.
  if (layout) *layout = l;
  return c.ok;
}

cellplan plancopies(const network* from, const netlayout& layout) {
  cellplan plan;
  plan.from = from;
  plan.layout = layout;
  // The side records of a copy were numbered one after another, kind by
  // kind: a further copy numbers its own by the same positions.
  std::uint32_t lo[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
  std::uint32_t hi[3] = {0, 0, 0};
  std::uint32_t count[3] = {0, 0, 0};
  // Keeps the lowest and highest number and the count for each kind, which is enough to tell below
  // whether the numbers form one run.
  auto note = [&](int k, std::uint32_t more) {
    if (more < lo[k]) lo[k] = more;
    if (more > hi[k]) hi[k] = more;
    ++count[k];
  };
  std::size_t late = 0;
  for (std::size_t i = 0; i < layout.nsigs; ++i) {
    const sig* s = &layout.sigs[i];
    if (!s->more) continue;
    note(2, s->more);
    const sigrare& r = s->rare();
    // Must match what copysig takes from the block. The three sums in this function follow copysig
    // and copysym, so a new chain copied there has to be counted here as well.
    late += zebbytes(r.loc) + chainbytes(r.sigparms) + chainbytes(r.extparms);
  }
  for (std::size_t i = 0; i < layout.nsyms; ++i) {
    const sym* s = &layout.syms[i];
    // Noted before the skip below, because the reserved numbers cover the side records of
    // non-primitive symbols too; only their bytes are left out.
    symrares_of(s, note);
    if (i >= layout.nprims) continue;  // a non-primitive symbol is copied at the start
    late += zebbytes(s->loc);
    for (const pin* p = s->pins; p; p = p->next)
      if (p->more) late += chainbytes(p->rare().parms) + chainbytes(p->rare().dsparms);
    if (!s->more) continue;
    const symrare& r = s->rare();
    late += chainbytes(r.parms) + chainbytes(r.cfgs) + chainbytes(r.setups);
    for (const modsym* m = r.model; m; m = m->next) {
      late += sidesize(sizeof(modsym)) + zebbytes(m->loc) + chainbytes(m->parms) +
              chainbytes(m->setups);
      for (const modpin* p = m->pins; p; p = p->next)
        late += sidesize(sizeof(modpin)) + chainbytes(p->parms) + chainbytes(p->dsparms);
    }
  }
  plan.latebytes = late;
  plan.ok = true;
  for (int k = 0; k < 3; ++k) {
    plan.rarefirst[k] = count[k] ? lo[k] : 0;
    // Numbers 7, 8 and 10 span 4 places but count 3, so the plan is refused: 9 belongs to
    // something else, and positions would no longer stand for this network's records alone.
    plan.rarecount[k] = count[k] ? hi[k] - lo[k] + 1 : 0;
    if (plan.rarecount[k] != count[k]) plan.ok = false;  // not one run of numbers
  }
  return plan;
}

netcopyjob startcopy(const cellplan& plan, network* to) {
  const netlayout& l = plan.layout;
  netcopyjob job{};
  // The job keeps a pointer to the plan, so the plan must outlive it and stay where it is until
  // finishcopy has run.
  job.plan = &plan;
  job.to = to;
  job.sigs = alocarray<sig>(l.nsigs);
  job.syms = alocarray<sym>(l.nsyms);
  job.buses = alocarray<bus>(l.nbuses);
  job.pins = alocarray<pin>(l.npins);
  job.late =
      plan.latebytes ? static_cast<unsigned char*>(aloc(1, unsigned(plan.latebytes))) : nullptr;
  // Reserved now, since the tables must not grow while other threads fill records in them.
  job.rarefirst[0] = symrares().reserve(plan.rarecount[0]);
  job.rarefirst[1] = pinrares().reserve(plan.rarecount[1]);
  job.rarefirst[2] = sigrares().reserve(plan.rarecount[2]);

  copier c(plan, job.rarefirst);
  c.sigs.arrayed(l.sigs, l.nsigs, job.sigs);
  c.syms.arrayed(l.syms, l.nsyms, job.syms);
  c.buses.arrayed(l.buses, l.nbuses, job.buses);
  sidemem mem;
  c.copyhead(mem, plan.from, to);
  to->sigs = l.nsigs ? job.sigs : nullptr;
  if (l.nsigs) {
    // The signals hold no names yet, so lookups by name go through the pattern's index, and a
    // position found there gives the signal in job.sigs.
    sigborrow* b = alocT<sigborrow>();
    *b = sigborrow{plan.from, l.sigs, job.sigs};
    sigindex_borrow(to, b);
  }
  to->buses = l.nbuses ? job.buses : nullptr;
  to->syms = l.nprims ? job.syms : nullptr;
  to->macros = l.nsyms > l.nprims ? &job.syms[l.nprims] : nullptr;
  for (std::size_t i = l.nprims; i < l.nsyms; ++i) {
    const sym* s = &l.syms[i];
    // Pins lie symbol by symbol in both arrays, so the offset carries over: a symbol whose first
    // pin is pattern pin 12 starts at job.pins + 12.
    pin* pinat = s->pins ? job.pins + (s->pins - l.pins) : nullptr;
    c.copysym(mem, s, &job.syms[i], nextof(job.syms, i, l.nsyms), pinat);
  }
  return job;
}

void finishcopy(const netcopyjob& job) {
  const cellplan& plan = *job.plan;
  const netlayout& l = plan.layout;
  copier c(plan, job.rarefirst);
  c.sigs.arrayed(l.sigs, l.nsigs, job.sigs);
  c.syms.arrayed(l.syms, l.nsyms, job.syms);
  c.buses.arrayed(l.buses, l.nbuses, job.buses);
  // The late block is null only when plancopies counted no bytes, and then there is no small
  // record to make.
  sidemem mem(job.late);
  for (std::size_t i = 0; i < l.nsigs; ++i)
    c.copysig(mem, &l.sigs[i], &job.sigs[i], nextof(job.sigs, i, l.nsigs));
  for (std::size_t i = 0; i < l.nbuses; ++i)
    c.copybus(&l.buses[i], &job.buses[i], nextof(job.buses, i, l.nbuses));
  // Stops at the primitives: the others were completed in startcopy and may have been given a
  // subnet since, which a second copy would overwrite.
  for (std::size_t i = 0; i < l.nprims; ++i) {
    const sym* s = &l.syms[i];
    pin* pinat = s->pins ? job.pins + (s->pins - l.pins) : nullptr;
    c.copysym(mem, s, &job.syms[i], nextof(job.syms, i, l.nprims), pinat);
  }
}

}  // namespace torvask
