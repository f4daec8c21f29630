// Binding: every pin of an expanded symbol joins the lower-level signal that
// stands for it to the upper-level signal on the pin, merging properties into
// the upper signal (the upper level wins conflicts).
#include "merge/binding.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "location/locs.h"
#include "location/locutil.h"
#include "netlist/instpath.h"
#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/namemap.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// PIN= aliases of one lower-level network: for each alias, the first signal in
// list order that carries it. Built once, when the first pin needs it.
class aliasindex {
 public:
  explicit aliasindex(network* net) : net_(net) {}
  sig* find(const char* pinname) {
    if (!pinname) return nullptr;
    if (!built_) build();
    return map_.find(pinname);
  }

 private:
  void build() {
    built_ = true;
    // When no two signals share an alias, list order cannot matter and the
    // aliased signals alone make the index; only then is no walk over every
    // signal of the network needed.
    bool shared = false;
    for (sig* s = net_->aliases; s && !shared; s = s->rare().aliasnext)
      if (s->rare().sigpin) shared = map_.emplace(s) != s;
    if (!shared) return;
    map_.clear();
    for (sig* s = net_->sigs; s; s = s->next)
      if (s->rare().sigpin) map_.emplace(s);  // keeps the first one
  }
  struct aliasname {
    const char* operator()(const sig* s) const { return s->rare().sigpin; }
  };
  network* net_;
  bool built_ = false;
  namemap<sig*, aliasname> map_;
};

// The binding of a run: the last node of each representative's sigparms
// list, so that appending the parameters of many lower signals stays linear,
// and the signals bound so far.
struct bindingstate {
  static constexpr stateslot slot = stateslot::binding;
  std::unordered_map<sig*, strnode*> parmtails;
  std::vector<boundsig> bound;
};

void appendparms(std::unordered_map<sig*, strnode*>& parmtails, sig* rep, const strnode* from) {
  if (!from) return;
  strnode* tail = nullptr;
  auto it = parmtails.find(rep);
  if (it != parmtails.end()) tail = it->second;
  if (!tail) tail = rep->rare().sigparms;
  if (tail)
    while (tail->next) tail = tail->next;
  for (const strnode* n = from; n; n = n->next) {
    strnode* copy = alocT<strnode>();
    copy->str = stralloc(n->str);
    if (tail)
      tail->next = copy;
    else
      rep->setrare().sigparms = copy;
    tail = copy;
  }
  parmtails[rep] = tail;
}

void mergelocs(sig* rep, const sig* lower) {
  if (!lower->rare().loc) return;
  // Without a LOC of its own the upper signal takes the lower one whole, as a
  // copy: a lower signal that is bound again later (found for a second pin)
  // has entries removed from its list by the conflict check, which must never
  // change a net bound before.
  const bool whole = !rep->rare().loc;
  if (whole) {
    rep->setrare().loc = mkzebloc();
    rep->rare().loc->text = stralloc(lower->rare().loc->text);
  }
  loc** tail = &rep->rare().loc->locs;
  while (*tail) tail = &(*tail)->next;
  for (const loc* e = lower->rare().loc->locs; e; e = e->next) {
    if (!whole && duplicateloc(e, rep->rare().loc->locs)) continue;
    loc* c = copyloc(e);
    *tail = c;
    tail = &c->next;
  }
}

void bind(bindingstate& st, network* net, sig* upper, network* lowernet, sig* lower);

}  // namespace

void dobinding(network* net) {
  bindingstate& st = state<bindingstate>();
  // Each symbol's own pins are bound before the networks below its subnet.
  walknets(
      net,
      [&st](network* n) {
        if (!n->parent) {
          st.parmtails.clear();
          st.bound.clear();
        }
      },
      [&st](network* n, sym* s) {
        network* sub = s->rare().subnet;
        aliasindex aliases(sub);
        for (pin* p = s->pins; p; p = p->next) {
          if (!p->sig) continue;  // a pin known only from a PULSE record
          sig* lower = aliases.find(p->name);
          if (!lower) lower = lookupsig(sub, p->name);
          if (lower) {
            bind(st, n, p->sig, sub, lower);
          } else {
            const msgabout about = aboutinstance(sub);
            say(msgs::W285_BINDING_MISMATCH, nz(p->name), nz(s->name), nz(n->filename));
          }
        }
      },
      [](network*) {});
}

void bindsigs(network* net, sig* upper, network* lowernet, sig* lower) {
  bind(state<bindingstate>(), net, upper, lowernet, lower);
}

namespace {

void bind(bindingstate& st, network* net, sig* upper, network* lowernet, sig* lower) {
  sig* r = upper;
  while (r->boundto) r = r->boundto;
  if (r == lower) return;  // a signal is never its own alias
  // A representative reached through upper's own binding was recorded when
  // upper was bound to it.
  if (r == upper) st.bound.push_back({net, upper});
  st.bound.push_back({lowernet, lower});
  lower->boundto = r;

  checksigs(net, r, lowernet, lower);

  if (r->dir == '?')
    r->dir = lower->dir;
  else if (r->dir == 'I' && lower->dir == 'O')
    r->dir = 'O';
  mergelocs(r, lower);
  if (!r->rare().extpin && lower->rare().extpin) r->setrare().extpin = lower->rare().extpin;
  if (!r->rare().blknm && lower->rare().blknm) r->setrare().blknm = lower->rare().blknm;
  appendparms(st.parmtails, r, lower->rare().sigparms);

  r->vdd = r->vdd || (!r->gnd && lower->vdd);
  r->gnd = r->gnd || (!r->vdd && lower->gnd);
  r->lflag = r->lflag || lower->lflag;
  r->xflag = r->xflag || lower->xflag;
  r->cflag = r->cflag || (!r->nflag && lower->cflag);
  r->nflag = r->nflag || lower->nflag;
  r->ext = r->ext || lower->ext;
  r->internal = r->internal || lower->internal;
  if (r->speed == speedclass::NONE) r->speed = lower->speed;
  if (net->parent) r->sflag = 0;
}

}  // namespace

void checksigs(network* net, sig* r, network* lowernet, sig* lower) {
  // What is said here is about the lower-level signal's instance.
  const msgabout about = aboutinstance(lowernet);
  if (r->rare().loc && lower->rare().loc) {
    char reason[LOCBUFSIZE];
    bool removed = true;
    while (removed) {
      removed = false;
      for (loc** pp = &lower->rare().loc->locs; *pp; pp = &(*pp)->next) {
        reason[0] = '\0';
        if (ioloc_conflict(*pp, r->rare().loc->locs, reason)) {
          bindloc_err(r->name, lower->name, reason);
          *pp = (*pp)->next;
          removed = true;
          break;
        }
      }
    }
  }

  const char* upfile = net->filename;
  const char* lowfile = lowernet->filename;
  auto conflict = [&](const char* kind) { binderr(r, upfile, lower, lowfile, kind); };

  if (r->rare().extpin && lower->rare().extpin &&
      fstrcmp(r->rare().extpin, lower->rare().extpin) != 0) {
    conflict("pin number attributes");
    lower->setrare().extpin = nullptr;
  }
  if (r->rare().blknm && lower->rare().blknm &&
      fstrcmp(r->rare().blknm, lower->rare().blknm) != 0) {
    conflict("block name attributes");
    lower->setrare().blknm = nullptr;
  }
  if (lower->vdd && r->gnd) {
    conflict("power records");
    lower->vdd = 0;
  }
  if (lower->gnd && r->vdd) {
    conflict("power records");
    lower->gnd = 0;
  }
  if (lower->speed != speedclass::NONE && r->speed != speedclass::NONE &&
      lower->speed != r->speed) {
    conflict("fast/slow parameters");
    lower->speed = speedclass::NONE;
  }
  if (lower->cflag && r->nflag) {
    conflict("critical/noncritical parameters");
    lower->cflag = 0;
  }
  if (lower->nflag && r->cflag) {
    conflict("critical/noncritical parameters");
    lower->nflag = 0;
  }
}

void binderr(sig* r, const char* upperfile, sig* lower, const char* lowerfile, const char* kind) {
  say(msgs::W286_CONFLICT, nz(r->name), nz(upperfile), nz(lower->name), nz(lowerfile), nz(kind),
      nz(r->name), nz(upperfile));
}

void bindloc_err(const char* repname, const char* lowername, const char* reason) {
  say(msgs::W290_LOC_CONFLICT, nz(reason), nz(repname), nz(lowername));
}

const std::vector<boundsig>& boundsignals() { return state<bindingstate>().bound; }

}  // namespace torvask
