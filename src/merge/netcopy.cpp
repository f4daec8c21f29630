#include "merge/netcopy.h"

#include <cstdint>
#include <unordered_map>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "support/aloc.h"

namespace torvask {

namespace {

// Where each record of one kind went: by position when the source's records
// lie in one array, else through a map made while copying.
template <class T>
class moved {
 public:
  void arrayed(const T* from, std::size_t n, T* to) {
    from_ = reinterpret_cast<std::uintptr_t>(from);
    n_ = n;
    to_ = to;
  }
  void add(const T* from, T* to) { map_.emplace(from, to); }
  // The copy of `p`; null for null. A record the source does not hold
  // makes the copy fail.
  T* operator()(const T* p, bool* ok) const {
    if (!p) return nullptr;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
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

template <class T>
T* alocarray(std::size_t n) {
  return n ? static_cast<T*>(aloc(static_cast<unsigned>(n), sizeof(T))) : nullptr;
}

// A copy of a chain of plain records (their texts shared); *tail receives
// its last node.
template <class T>
T* copychain(const T* p, T** tail = nullptr) {
  T* head = nullptr;
  T** at = &head;
  T* last = nullptr;
  for (; p; p = p->next) {
    T* n = alocT<T>();
    *n = *p;
    n->next = nullptr;
    *at = n;
    at = &n->next;
    last = n;
  }
  if (tail) *tail = last;
  return head;
}

zebloc* copyzeb(const zebloc* z) {
  if (!z) return nullptr;
  zebloc* n = alocT<zebloc>();
  n->text = z->text;
  n->locs = copychain(z->locs);
  return n;
}

class copier {
 public:
  copier(const network* from, const netlayout* layout, network* to)
      : from_(from), layout_(layout), to_(to) {}

  bool run(netlayout* out) {
    std::size_t nsigs = 0, nprims = 0, nmacros = 0, nbuses = 0, npins = 0;
    for (const sig* s = from_->sigs; s; s = s->next) ++nsigs;
    for (const sym* s = from_->syms; s; s = s->next) ++nprims;
    for (const sym* s = from_->macros; s; s = s->next) ++nmacros;
    for (const bus* b = from_->buses; b; b = b->next) ++nbuses;
    for (const sym* s = from_->syms; s; s = s->next)
      for (const pin* p = s->pins; p; p = p->next) ++npins;
    for (const sym* s = from_->macros; s; s = s->next)
      for (const pin* p = s->pins; p; p = p->next) ++npins;

    sig* sigs = alocarray<sig>(nsigs);
    sym* syms = alocarray<sym>(nprims + nmacros);
    bus* buses = alocarray<bus>(nbuses);
    pins_ = alocarray<pin>(npins);
    if (layout_ && layout_->nsigs == nsigs && layout_->nsyms == nprims + nmacros &&
        layout_->nbuses == nbuses) {
      sigmoved_.arrayed(layout_->sigs, nsigs, sigs);
      symmoved_.arrayed(layout_->syms, nprims + nmacros, syms);
      busmoved_.arrayed(layout_->buses, nbuses, buses);
    } else {
      std::size_t i = 0;
      for (const sig* s = from_->sigs; s; s = s->next) sigmoved_.add(s, &sigs[i++]);
      i = 0;
      for (const sym* s = from_->syms; s; s = s->next) symmoved_.add(s, &syms[i++]);
      for (const sym* s = from_->macros; s; s = s->next) symmoved_.add(s, &syms[i++]);
      i = 0;
      for (const bus* b = from_->buses; b; b = b->next) busmoved_.add(b, &buses[i++]);
    }

    // Everything but the records, the name indexes and what the caller made.
    char* filename = to_->filename;
    *to_ = *from_;
    to_->filename = filename;
    to_->parent = nullptr;
    to_->parentsym = nullptr;
    to_->sigidx = nullptr;
    to_->pwridx = nullptr;
    if (from_->prefix || from_->prefixes || from_->prefixtail || from_->parent) return false;

    std::size_t i = 0;
    for (const sig* s = from_->sigs; s; s = s->next, ++i) copysig(s, &sigs[i], i + 1 < nsigs);
    to_->sigs = nsigs ? sigs : nullptr;
    i = 0;
    for (const bus* b = from_->buses; b; b = b->next, ++i) {
      buses[i] = *b;
      buses[i].next = i + 1 < nbuses ? &buses[i + 1] : nullptr;
      buses[i].members = sigmoved_(b->members, &ok_);
    }
    to_->buses = nbuses ? buses : nullptr;
    i = 0;
    for (const sym* s = from_->syms; s; s = s->next, ++i) copysym(s, &syms[i], i + 1 < nprims);
    to_->syms = nprims ? syms : nullptr;
    for (const sym* s = from_->macros; s; s = s->next, ++i)
      copysym(s, &syms[i], i + 1 < nprims + nmacros);
    to_->macros = nmacros ? &syms[nprims] : nullptr;

    to_->hiergs = nullptr;
    to_->hiergtail = nullptr;
    hierg** hat = &to_->hiergs;
    for (const hierg* h = from_->hiergs; h; h = h->next) {
      hierg* n = alocT<hierg>();
      *n = *h;
      n->next = nullptr;
      n->loc = copyzeb(h->loc);
      *hat = n;
      hat = &n->next;
      to_->hiergtail = n;
    }
    modext** eat = &to_->modexts;
    *eat = nullptr;
    for (const modext* e = from_->modexts; e; e = e->next) {
      modext* n = alocT<modext>();
      *n = *e;
      n->next = nullptr;
      n->sym = symmoved_(e->sym, &ok_);
      *eat = n;
      eat = &n->next;
    }
    to_->users = copychain(from_->users, &to_->usertail);
    to_->progs = copychain(from_->progs, &to_->progtail);
    to_->vdd = copychain(from_->vdd);
    to_->gnd = copychain(from_->gnd);
    to_->aliases = sigmoved_(from_->aliases, &ok_);

    if (out) *out = netlayout{sigs, nsigs, syms, nprims + nmacros, buses, nbuses};
    return ok_;
  }

 private:
  void copysig(const sig* s, sig* n, bool more) {
    *n = *s;
    n->next = more ? n + 1 : nullptr;
    if (s->prefix || s->boundto) ok_ = false;
    if (!s->more) return;
    sigrare r = s->rare();
    r.loc = copyzeb(r.loc);
    r.sigparms = copychain(r.sigparms);
    r.extparms = copychain(r.extparms);
    r.bus = busmoved_(r.bus, &ok_);
    r.busnext = sigmoved_(r.busnext, &ok_);
    r.aliasnext = sigmoved_(r.aliasnext, &ok_);
    n->more = sigrares().make(r);
  }

  void copysym(const sym* s, sym* n, bool more) {
    *n = *s;
    n->next = more ? n + 1 : nullptr;
    n->loc = copyzeb(s->loc);
    pin** at = &n->pins;
    *at = nullptr;
    for (const pin* p = s->pins; p; p = p->next) {
      pin* c = pins_++;
      *c = *p;
      c->next = nullptr;
      c->sig = sigmoved_(p->sig, &ok_);
      if (p->more) {
        pinrare r = p->rare();
        r.parms = copychain(r.parms);
        r.dsparms = copychain(r.dsparms);
        c->more = pinrares().make(r);
      }
      *at = c;
      at = &c->next;
    }
    if (!s->more) return;
    symrare r = s->rare();
    if (r.subnet) ok_ = false;
    r.parms = copychain(r.parms);
    r.cfgs = copychain(r.cfgs);
    r.setups = copychain(r.setups);
    modsym** mat = &r.model;
    const modsym* model = r.model;
    *mat = nullptr;
    for (const modsym* m = model; m; m = m->next) {
      modsym* c = alocT<modsym>();
      *c = *m;
      c->next = nullptr;
      c->sym = symmoved_(m->sym, &ok_);
      c->loc = copyzeb(m->loc);
      c->parms = copychain(m->parms);
      c->setups = copychain(m->setups);
      modpin** pat = &c->pins;
      *pat = nullptr;
      for (const modpin* p = m->pins; p; p = p->next) {
        modpin* q = alocT<modpin>();
        *q = *p;
        q->next = nullptr;
        q->parms = copychain(p->parms);
        q->dsparms = copychain(p->dsparms);
        *pat = q;
        pat = &q->next;
      }
      *mat = c;
      mat = &c->next;
    }
    n->more = symrares().make(r);
  }

  const network* from_;
  const netlayout* layout_;
  network* to_;
  pin* pins_ = nullptr;
  bool ok_ = true;
  moved<sig> sigmoved_;
  moved<sym> symmoved_;
  moved<bus> busmoved_;
};

}  // namespace

bool copynetwork(const network* from, const netlayout* fromlayout, network* to,
                 netlayout* tolayout) {
  return copier(from, fromlayout, to).run(tolayout);
}

}  // namespace torvask
