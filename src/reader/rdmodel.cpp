// MODEL groups: the model symbols of a symbol, their pins and timing records,
// and the external signals claimed by pad pins.
#include <cstdint>
#include <cstdio>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/grammar.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/parmtable.h"
#include "reader/setpart.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/fold.h"
#include "support/messages.h"
#include "support/namemap.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Name index over one network's modexts. Names that are equal under fstrcmp
// are equal once ASCII letters are folded, so the folded name is the key.
// The index follows the network being read; it is rebuilt from the list
// whenever the network or the list head is not the one it last saw.
struct extname {
  const char* operator()(const modext* e) const { return e->signame; }
};
struct rdmodelstate {
  static constexpr stateslot slot = stateslot::rdmodel;
  network* net = nullptr;
  modext* head = nullptr;
  namemap<modext*, extname> byname;

  void sync(network* n) {
    if (net == n && head == n->modexts) return;
    net = n;
    head = n->modexts;
    byname.clear();
    for (modext* e = n->modexts; e; e = e->next)
      if (e->signame) byname.emplace(e);  // newest wins
  }
};

void chkmodext(network* net, sym* owner, const char* signame) {
  rdmodelstate& idx = state<rdmodelstate>();
  idx.sync(net);
  const std::uint32_t hash = foldhash(signame);
  if (modext* held = idx.byname.find(signame, hash)) {
    if (held->sym != owner) say(msgs::E40_IOB_EXT_TWICE, signame);
    return;
  }
  modext* e = mkmodext(net);
  e->signame = stralloc(signame);
  e->sym = owner;
  idx.head = net->modexts;
  idx.byname.insert(e, hash);
}

// The first LOC wins: while m->loc is set, a later one is only reported, even if the first gave no
// entries.
void setmodloc(modsym* m, int excl, const char* value) {
  if (m->loc) {
    say(msgs::W30_MODEL_SYM_EXTRA_LOC, value, m->name);
    return;
  }
  m->loc = mkzebloc();
  loc* entries = mkmodsymlocs(m, excl, value);
  // m->loc is tested again because mkmodsymlocs receives m and may have changed it.
  if (entries && m->loc) m->loc->locs = entries;
}

// A bad PIN record: the message, and the rest of the line is dropped.
template <class M>
void modpinerror(qelfile* fp, M m) {
  say(m);
  lastfield(fp);
}

// Every model symbol takes each of its parameters; one whose value is
// missing counts as unknown.
template <float modsym::*Field>
void setduty(modsym* m, char* value, int) {
  int ns = 0;
  float v = getdutycycle("Symbol", m->name, value, &ns);
  m->*Field = v;
  m->ns = ns ? 1 : 0;
}

template <char* modsym::*Field>
void settext(modsym* m, char* value, int) {
  m->*Field = stralloc(value);
}

using parmset::setflag;
using parmset::setspeed;

constexpr parmrule<modsym> modsymparms[] = {
    {"INTERNAL", anysym, false, setflag<modsym, parmset::INTERNAL>},
    {"FAST", anysym, false, setspeed<modsym, speedclass::FAST>},
    {"MEDFAST", anysym, false, setspeed<modsym, speedclass::MEDFAST>},
    {"SLOW", anysym, false, setspeed<modsym, speedclass::SLOW>},
    {"MEDSLOW", anysym, false, setspeed<modsym, speedclass::MEDSLOW>},
    {"NODELAY", anysym, false, setflag<modsym, parmset::NODELAY>},
    {"LOC", anysym, true, [](modsym* m, char* v, int excl) { setmodloc(m, excl, v); }},
    {"BLKNM", anysym, true, settext<&modsym::blknm>},
    {"INIT", anysym, true, settext<&modsym::init>},
    {"EQN", anysym, true, settext<&modsym::eqn>},
    {"FREQ", anysym, true, [](modsym* m, char* v, int) { m->freq = tofloat(decval(v)); }},
    {"PERIOD", anysym, true, [](modsym* m, char* v, int) { m->period = tofloat(decval(v)); }},
    {"THI", anysym, true, setduty<&modsym::thi>},
    {"TLO", anysym, true, setduty<&modsym::tlo>},
    {"MODE", anysym, true, [](modsym* m, char* v, int) { m->mode = intval(v); }},
    {"GROUP", anysym, true, settext<&modsym::group>},
    {"SIZE", anysym, true, settext<&modsym::size>},
    {"ALIGN", anysym, true, settext<&modsym::align>},
    // A model symbol names no file of its own.
    {"FILE", anysym, true, [](modsym*, char*, int) { say(msgs::W30_MODEL_SYM_FILE); }},
};
static_assert(namesdiffer(modsymparms));

void unknownmodparm(modsym*, const char* name) { say(msgs::W30_SYM_UNKNOWN, name); }

constexpr parmrecord<modsym> modsymrecord = {
    [](modsym* m, char* value) { addparm(&m->parms, value); },
    [](modsym* m, char* name, char*, const parmowner&) { unknownmodparm(m, name); },
    unknownmodparm,
    unknownmodparm,
};

constexpr parmrule<modpin> modpinparms[] = {
    {"INV", anysym, false, setflag<modpin, parmset::INV>},
    {"I", anysym, false, setflag<modpin, parmset::IFLAG>},
    {"K", anysym, false, setflag<modpin, parmset::KFLAG>},
    {"G", anysym, false, setflag<modpin, parmset::GFLAG>},
};
static_assert(namesdiffer(modpinparms));

void unknownpinparm(modpin*, const char* name) { say(msgs::W30_PIN_UNKNOWN, name); }

constexpr parmrecord<modpin> modpinrecord = {
    [](modpin* mp, char* value) { addparm(&mp->parms, value); },
    [](modpin* mp, char* name, char* value, const parmowner&) {
      if (!rddsparm(name, value, &mp->dsparms)) unknownpinparm(mp, name);
    },
    unknownpinparm,
    unknownpinparm,
};

}  // namespace

void rdmodsymparms(qelfile* fp, modsym* m) {
  readparms(fp, m, modsymparms, modsymrecord, {m->prim, false});
}

void rdmodpinparms(qelfile* fp, modpin* mp, const modsym* m) {
  readparms(fp, mp, modpinparms, modpinrecord, {m->prim, false});
}

void rdmodpin(qelfile* fp, network* net, modsym* m, sym* s) {
  char* field = nextfield(fp);
  if (!field || !*field) {
    modpinerror(fp, msgs::E18_PIN_NONAME);
    return;
  }
  char* name = pinname(field);
  char dir;
  if (charfield(fp, &dir) != 0) {
    modpinerror(fp, msgs::E18_MODEL_PIN_NODIR);
    return;
  }
  if (dir >= 'a' && dir <= 'z') dir = static_cast<char>(dir - 'a' + 'A');
  if (dir != 'I' && dir != 'O') {
    modpinerror(fp, msgs::E18_PIN_BADDIR);
    return;
  }
  field = nextfield(fp);
  if (!field || !*field) {
    lastfield(fp);
    return;
  }
  // Only the first 1023 characters name the signal.
  std::string signame(field);
  if (signame.size() > 1023) signame.resize(1023);
  double dmin, dmax;
  if (dlyfield(fp, &dmin, &dmax) == -1) {
    modpinerror(fp, msgs::E18_PIN_DELAY);
    return;
  }
  // Pin names are unique on a model symbol: at most one earlier pin can match.
  modpin* old = findmodpin(m, name);
  if (old && old->pulsepol == '?') say(msgs::E19_MODEL_PIN_TWICE, name, m->name);
  modpin* mp = old ? old : mkmodpin(m, name);
  mp->dir = dir;
  mp->signame = stralloc(signame.c_str());
  mp->dlymin = dmin;
  mp->dlymax = dmax;
  rdmodpinparms(fp, mp, m);

  if (const prim* row = primrow(m->prim)) {
    const char* pad = row->padpin;
    if (pad && fstrcmp(name, pad) == 0) chkmodext(net, s, mp->signame);
  }
}

void rdmodgrp(qelfile* fp, network* net, modsym* m, sym* s) {
  recctx c{fp, net, s, m};
  readgroup<place::modsym>(c);
}

void rdmodsym(qelfile* fp, network* net, sym* s) {
  char* field = nullptr;
  char* name = rdsymhead(fp, &field);
  if (!name) return;
  const int prim = symtype(net, field);
  if (prim < 0) {
    say(msgs::E17_MODEL_SYM_TYPE, field);
    // Passes over the records of the rejected symbol; otherwise rdmodgroup would meet its pins and
    // report each as outside a symbol.
    skipsymgrp(fp);
    return;
  }
  modsym* m = mkmodsym(s);
  // Name and primitive are set before the reads below: messages quote m->name, and rdmodpin finds
  // the pad pin through m->prim.
  m->name = name;
  m->prim = prim;
  m->sym = s;
  rdmodsymparms(fp, m);
  rdmodgrp(fp, net, m, s);
}

void rdmod(qelfile* fp, network* net, sym* s) {
  recctx c{fp, net, s, nullptr};
  readgroup<place::model>(c);
}

}  // namespace torvask
