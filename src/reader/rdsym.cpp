// Symbol groups: the SYM record, its parameters, the group's record loop and
// the raw lines of BITCFG symbols.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/cfgorder.h"
#include "reader/grammar.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/parmtable.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

void defaultmap(sym* s) {
  say(msgs::W30_MAP_DEFAULT, "PUC");
  s->maptype = MAP_PUC;
}

// Leaves a usable map type in place whatever the value: an unknown one, or PLC or PLO on an HMAP,
// is reported and replaced by PUC. Such a value gives two messages, one for the fault and one for
// the default.
void setmap(sym* s, const char* value) {
  s->maptype = maptype(value);
  if (s->maptype == MAP_NONE) {
    say(msgs::W30_MAP_UNKNOWN, value, nz(s->name));
    defaultmap(s);
  } else if (primkind(s->prim) == KIND_HMAP && (s->maptype == MAP_PLC || s->maptype == MAP_PLO)) {
    say(msgs::W30_MAP_INVALID, value, primname(s->prim), nz(s->name));
    defaultmap(s);
  }
}

void setloc(sym* s, int excl, const char* value) {
  if (s->loc) {
    // The extra value is quoted inside the ignore message; cut it there.
    say(msgs::W30_SYM_EXTRA_LOC, value, nz(s->name), primname(s->prim));
    return;
  }
  s->loc = mkzebloc();
  loc* entries = mksymlocs(s, excl, value);
  // mksymlocs was handed the symbol itself, so s->loc is tested again before the entries are hung
  // on it.
  if (entries && s->loc) s->loc->locs = entries;
}

// The I/O primitives take the pad speed and INTERNAL parameters; a
// non-primitive symbol accepts them too.
constexpr takers iokinds = kindsof({KIND_IOREG, KIND_IOBUF, KIND_IOB, KIND_MACRO});
// The clocked symbols take FREQ, PERIOD, THI and TLO.
constexpr takers clocked = kindsof({KIND_FLIPFLOP, KIND_CLB, KIND_IOB, KIND_MACRO, KIND_GLOBALBUF},
                                   {"IBUF", "INREG", "INFF"});

// THI or TLO: a duty cycle, and whether it was given in nanoseconds.
template <float symrare::*Field>
void setduty(sym* s, char* value, int) {
  int ns = 0;
  float v = getdutycycle("Symbol", s->name, value, &ns);
  s->setrare().*Field = v;
  s->ns = ns ? 1 : 0;
}

template <char* sym::*Field>
void settext(sym* s, char* value, int) {
  s->*Field = stralloc(value);
}

template <char* symrare::*Field>
void setraretext(sym* s, char* value, int) {
  s->setrare().*Field = stralloc(value);
}

// A parameter the symbol does not take, or one without its value.
void ignored(sym* s, const char* name) { ignparm(name, s); }

using parmset::setflag;
using parmset::setspeed;

constexpr parmrule<sym> symparms[] = {
    {"LOC", anysym, true, [](sym* s, char* v, int excl) { setloc(s, excl, v); }},
    {"BLKNM", allbut({KIND_GATE, KIND_OSC, KIND_CLKBUF}), true, settext<&sym::blknm>},
    {"INTERNAL", iokinds, false, setflag<sym, parmset::INTERNAL>},
    {"FAST", iokinds, false, setspeed<sym, speedclass::FAST>},
    {"MEDFAST", iokinds, false, setspeed<sym, speedclass::MEDFAST>},
    {"SLOW", iokinds, false, setspeed<sym, speedclass::SLOW>},
    {"MEDSLOW", iokinds, false, setspeed<sym, speedclass::MEDSLOW>},
    {"DOUBLE", kindsof({KIND_PULLUP, KIND_MACRO}), false, setflag<sym, parmset::DOUBLE>},
    {"DECODE", kindsof({KIND_WIREDAND, KIND_MACRO}), false, setflag<sym, parmset::DECODE>},
    {"NODELAY", kindsof({KIND_MACRO}, {"INFF", "INLAT", "INREG"}), false,
     setflag<sym, parmset::NODELAY>},
    // Only a non-primitive names the file that defines it; a primitive
    // refuses FILE with a message of its own, value or not.
    {"FILE", nonprims, true, setraretext<&symrare::file>,
     [](sym* s, const char*) { say(msgs::W30_SYM_FILE, nz(s->name), primname(s->prim)); }},
    {"MAP", kindsof({KIND_CLBMAP, KIND_FMAP, KIND_HMAP}), true,
     [](sym* s, char* v, int) { setmap(s, v); }},
    {"INIT", kindsof({KIND_FLIPFLOP, KIND_IOREG, KIND_MACRO, KIND_MEMORY}), true,
     settext<&sym::init>},
    {"EQN", kindsof({KIND_EQN, KIND_MACRO}), true, setraretext<&symrare::eqn>},
    {"FREQ", clocked, true, [](sym* s, char* v, int) { s->setrare().freq = tofloat(decval(v)); }},
    {"PERIOD", clocked, true,
     [](sym* s, char* v, int) { s->setrare().period = tofloat(decval(v)); }},
    {"THI", clocked, true, setduty<&symrare::thi>},
    {"TLO", clocked, true, setduty<&symrare::tlo>},
    {"MODE", kindsof({KIND_CARRY, KIND_MACRO}), true,
     [](sym* s, char* v, int) { s->setrare().mode = intval(v); }},
    {"DEF", kindsof({KIND_MACRO}), true, setraretext<&symrare::def>},
    {"GROUP", anysym, true, setraretext<&symrare::group>},
    {"SIZE", anysym, true, setraretext<&symrare::size>},
    {"ALIGN", anysym, true, setraretext<&symrare::align>},
    // An id below 1 leaves the symbol's own.
    {"HIERG", anysym, true,
     [](sym* s, char* v, int) {
       int id = intval(v);
       if (id >= 1) s->hierg = id;
     }},
};
static_assert(namesdiffer(symparms));

constexpr parmrecord<sym> symrecord = {
    // An empty one is dropped without making the rare record.
    [](sym* s, char* value) {
      if (value && *value) addparm(&s->setrare().parms, value);
    },
    [](sym*, char* name, char*, const parmowner&) { say(msgs::W30_SYM_UNKNOWN, name); },
    ignored,
    ignored,
};

}  // namespace

// Starts with the rest of the current line, because the caller stops inside the SYM record it
// refuses. It then drops whole records up to END or the end of input, so that the group's pins are
// not read as top-level records.
void skipsymgrp(qelfile* fp) {
  do {
    lastfield(fp);
    if (nextrec(fp) == -1) return;
  } while (rectype(fp) != R_END);
}

void ignparm(const char* text, sym* s) {
  say(msgs::W30_SYM_PARAMETER, text, nz(s->name), primname(s->prim));
}

void rdsymparms(qelfile* fp, sym* s) {
  readparms(fp, s, symparms, symrecord, {s->prim, s->macro != 0});
}

// The lines are raw text, so the end is found by comparing the whole line with END and not by
// record type.
void rdbitcfg(qelfile* fp, sym* s) {
  for (;;) {
    if (nextrec(fp) == -1) return;
    chkbreak();
    char* line = stralloc(lastfield(fp));
    if (!line) continue;
    if (fstrcmp(line, "END") == 0) return;
    cfg* c = alocT<cfg>();
    c->text = line;
    // Lines are pushed at the head, so the list runs from the last line read to the first.
    // cfg_insert is not used here.
    c->next = s->rare().cfgs;
    s->setrare().cfgs = c;
  }
}

void rdsymgrp(qelfile* fp, network* net, sym* s) {
  if (primkind(s->prim) == KIND_BITCFG) {
    rdbitcfg(fp, s);
    return;
  }
  recctx c{fp, net, s, nullptr};
  readgroup<place::sym>(c);
}

// On failure the rest of the group is already skipped and *type is not set. The name is copied
// before the next field is read, but *type is handed back uncopied, so the caller must use it
// before reading on.
char* rdsymhead(qelfile* fp, char** type) {
  char* field = nextfield(fp);
  if (!field || !*field) {
    say(msgs::E17_SYM_NONAME);
    skipsymgrp(fp);
    return nullptr;
  }
  char* name = stralloc(field);
  field = nextfield(fp);
  if (!field || !*field) {
    say(msgs::E17_SYM_NOTYPE);
    skipsymgrp(fp);
    return nullptr;
  }
  *type = field;
  return name;
}

void rdsym(qelfile* fp, network* net) {
  chkbreak();
  char* field = nullptr;
  char* name = rdsymhead(fp, &field);
  if (!name) return;
  sym* s = mksym();
  s->name = name;
  s->prim = symtype(net, field);
  if (s->prim < 0) {
    s->macro = 1;
    s->setrare().type = stralloc(field);
    s->prim = symtype(net, "MACRO");
  }
  rdsymparms(fp, s);
  rdsymgrp(fp, net, s);
  cfg_release();  // the group is complete: its commands are in place

  const int kind = primkind(s->prim);
  if ((kind == KIND_CLBMAP || kind == KIND_FMAP) &&
      (s->maptype == MAP_PLC || s->maptype == MAP_PLO)) {
    for (pin* p = s->pins; p; p = p->next) p->pflag = 1;
  }
  if (kind == KIND_MACRO) {
    s->next = net->macros;
    net->macros = s;
  } else {
    pushsym(net, s);
  }
}

}  // namespace torvask
