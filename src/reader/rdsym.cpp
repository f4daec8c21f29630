// Symbol groups: the SYM record, its parameters, the group's record loop and
// the raw lines of BITCFG symbols.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/cfgorder.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// The I/O primitives take the pad speed and INTERNAL parameters; a
// non-primitive symbol accepts them too.
bool iokind(int kind) { return kindin(kind, {KIND_IOREG, KIND_IOBUF, KIND_IOB, KIND_MACRO}); }

// Compares the library's type name, for parameters that depend on a single type and not on a whole
// kind. s->prim must be a valid index, which rdsym ensures before parameters are read.
bool typein(const sym* s, std::initializer_list<const char*> names) {
  const char* row = primname(s->prim);
  for (const char* n : names)
    if (fstrcmp(row, n) == 0) return true;
  return false;
}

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

// Each branch sets applies to say whether the parameter fits this kind of symbol and has the value
// it needs; the test at the end of the loop reports those that do not. Branches that have given
// their own message, or need none, use continue to get past that test.
void rdsymparms(qelfile* fp, sym* s) {
  char* name;
  char* value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    const int kind = primkind(s->prim);
    if (name[0] == '\0') {
      if (value && *value) addparm(&s->setrare().parms, value);
      continue;
    }
    bool applies;
    if (fstrcmp(name, "LOC") == 0) {
      if (value)
        setloc(s, excl, value);
      else
        ignparm(name, s);
      continue;
    } else if (fstrcmp(name, "BLKNM") == 0) {
      applies = value && !kindin(kind, {KIND_GATE, KIND_OSC, KIND_CLKBUF});
      if (applies) s->blknm = stralloc(value);
    } else if (fstrcmp(name, "INTERNAL") == 0) {
      applies = iokind(kind);
      if (applies) s->internal = 1;
    } else if (fstrcmp(name, "FAST") == 0) {
      applies = iokind(kind);
      // The four speed flags are written together, so the speed named last is the one that stays.
      if (applies) s->fast = 1, s->medfast = 0, s->slow = 0, s->medslow = 0;
    } else if (fstrcmp(name, "MEDFAST") == 0) {
      applies = iokind(kind);
      if (applies) s->fast = 0, s->medfast = 1, s->slow = 0, s->medslow = 0;
    } else if (fstrcmp(name, "SLOW") == 0) {
      applies = iokind(kind);
      if (applies) s->fast = 0, s->medfast = 0, s->slow = 1, s->medslow = 0;
    } else if (fstrcmp(name, "MEDSLOW") == 0) {
      applies = iokind(kind);
      if (applies) s->fast = 0, s->medfast = 0, s->slow = 0, s->medslow = 1;
    } else if (fstrcmp(name, "DOUBLE") == 0) {
      applies = kindin(kind, {KIND_PULLUP, KIND_MACRO});
      if (applies) s->dbl = 1;
    } else if (fstrcmp(name, "DECODE") == 0) {
      applies = kindin(kind, {KIND_WIREDAND, KIND_MACRO});
      if (applies) s->decode = 1;
    } else if (fstrcmp(name, "NODELAY") == 0) {
      applies = kind == KIND_MACRO || typein(s, {"INFF", "INLAT", "INREG"});
      if (applies) s->nodelay = 1;
    } else if (fstrcmp(name, "FILE") == 0) {
      // On a symbol that is not a macro FILE has its own message, and continue keeps ignparm from
      // reporting it again. On a macro a missing value goes to ignparm.
      if (!s->macro) {
        say(msgs::W30_SYM_FILE, nz(s->name), primname(s->prim));
        continue;
      }
      applies = value != nullptr;
      if (applies) s->setrare().file = stralloc(value);
    } else if (fstrcmp(name, "MAP") == 0) {
      applies = value && kindin(kind, {KIND_CLBMAP, KIND_FMAP, KIND_HMAP});
      if (applies) setmap(s, value);
    } else if (fstrcmp(name, "INIT") == 0) {
      applies = value && kindin(kind, {KIND_FLIPFLOP, KIND_IOREG, KIND_MACRO, KIND_MEMORY});
      if (applies) s->init = stralloc(value);
    } else if (fstrcmp(name, "EQN") == 0) {
      applies = value && kindin(kind, {KIND_EQN, KIND_MACRO});
      if (applies) s->setrare().eqn = stralloc(value);
    } else if (fstrcmp(name, "FREQ") == 0 || fstrcmp(name, "PERIOD") == 0 ||
               fstrcmp(name, "THI") == 0 || fstrcmp(name, "TLO") == 0) {
      // The four timing names share one test of kind and type, then split below to store their
      // values.
      applies = value &&
                (kindin(kind, {KIND_FLIPFLOP, KIND_CLB, KIND_IOB, KIND_MACRO, KIND_GLOBALBUF}) ||
                 typein(s, {"IBUF", "INREG", "INFF"}));
      if (applies) {
        if (fstrcmp(name, "FREQ") == 0) {
          s->setrare().freq = tofloat(decval(value));
        } else if (fstrcmp(name, "PERIOD") == 0) {
          s->setrare().period = tofloat(decval(value));
        } else {
          int ns = 0;
          float v = getdutycycle("Symbol", s->name, value, &ns);
          if (fstrcmp(name, "THI") == 0)
            s->setrare().thi = v;
          else
            s->setrare().tlo = v;
          // One flag serves both THI and TLO; the later parameter overwrites it.
          s->ns = ns ? 1 : 0;
        }
      }
    } else if (fstrcmp(name, "MODE") == 0) {
      applies = value && kindin(kind, {KIND_CARRY, KIND_MACRO});
      if (applies) s->setrare().mode = intval(value);
    } else if (fstrcmp(name, "DEF") == 0) {
      applies = value && kind == KIND_MACRO;
      if (applies) s->setrare().def = stralloc(value);
    } else if (fstrcmp(name, "GROUP") == 0) {
      applies = value != nullptr;
      if (applies) s->setrare().group = stralloc(value);
    } else if (fstrcmp(name, "SIZE") == 0) {
      applies = value != nullptr;
      if (applies) s->setrare().size = stralloc(value);
    } else if (fstrcmp(name, "ALIGN") == 0) {
      applies = value != nullptr;
      if (applies) s->setrare().align = stralloc(value);
    } else if (fstrcmp(name, "HIERG") == 0) {
      applies = value != nullptr;
      if (applies) {
        int id = intval(value);
        // An id below 1 is dropped without a message: HIERG with value 0 leaves s->hierg as it
        // was, and applies stays true.
        if (id >= 1) s->hierg = id;
      }
    } else {
      say(msgs::W30_SYM_UNKNOWN, name);
      continue;
    }
    if (!applies) ignparm(name, s);
  }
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

// The loop ends at END or when nextrec returns -1. Other records, misplaced ones included, are
// handled or reported and reading goes on, so one bad record does not lose the rest of the group.
void rdsymgrp(qelfile* fp, network* net, sym* s) {
  if (primkind(s->prim) == KIND_BITCFG) {
    rdbitcfg(fp, s);
    return;
  }
  for (;;) {
    if (nextrec(fp) == -1) return;
    chkbreak();
    const int code = rectype(fp);
    switch (code) {
      case R_UNKNOWN:
        break;
      case R_PIN:
        rdpin(fp, net, s);
        break;
      case R_SETUP:
        // The null model makes rdsetup and rdpulse attach their data to the symbol.
        rdsetup(fp, s, nullptr);
        break;
      case R_PULSE:
        rdpulse(fp, s, nullptr);
        break;
      case R_CFG:
        rdcfg(fp, s);
        break;
      case R_END:
        return;
      case R_PWR:
        rdpwr(fp, net);
        break;
      case R_USER:
        rduser(fp, net);
        break;
      case R_MODEL:
        rdmod(fp, net, s);
        break;
      case R_ENDMOD:
        // rdmod is called for MODEL records, so an ENDMOD that arrives in this loop has no open
        // model to close.
        say(msgs::E3_ENDMOD_ALONE);
        break;
      case R_EOF:
        say(msgs::E6_EOF_IN_SYM);
        break;
      case R_HIER:
      case R_BUS:
        say(msgs::INTERNAL_RECTYPE, code);
        break;
      default:  // ZEBNET, PROG, PART, SYM, SIG, EXT, HIERG
        // The record is dropped, not acted on: a SYM met here does not open a new group.
        say(msgs::E5_IN_SYM);
        lastfield(fp);
        break;
    }
  }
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
  // A type that the library lacks makes a macro: "FOO" is kept as text in the rare record and prim
  // becomes the index of the MACRO row. This comes before the parameters and records are read,
  // because FILE and the 'B' pin direction test s->macro.
  if (s->prim < 0) {
    s->macro = 1;
    s->setrare().type = stralloc(field);
    s->prim = symtype(net, "MACRO");
  }
  rdsymparms(fp, s);
  rdsymgrp(fp, net, s);
  cfg_release();  // the group is complete: its commands are in place

  const int kind = primkind(s->prim);
  // This waits until the group is read, since the pins are not known earlier. HMAP is absent
  // because setmap turns PLC and PLO into PUC there.
  if ((kind == KIND_CLBMAP || kind == KIND_FMAP) &&
      (s->maptype == MAP_PLC || s->maptype == MAP_PLO)) {
    for (pin* p = s->pins; p; p = p->next) p->pflag = 1;
  }
  // The symbol joins a network list after its group is complete. Both lists grow at the head, so
  // they run in reverse order of reading.
  if (kind == KIND_MACRO) {
    s->next = net->macros;
    net->macros = s;
  } else {
    s->next = net->syms;
    net->syms = s;
  }
}

}  // namespace torvask
