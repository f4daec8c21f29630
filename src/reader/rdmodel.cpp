// MODEL groups: the model symbols of a symbol, their pins and timing records,
// and the external signals claimed by pad pins.
#include <cstdio>
#include <cstdint>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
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

void setmodloc(modsym* m, int excl, const char* value) {
  if (m->loc) {
    say(msgs::W30_MODEL_SYM_EXTRA_LOC, value, m->name);
    return;
  }
  m->loc = mkzebloc();
  loc* entries = mkmodsymlocs(m, excl, value);
  if (entries && m->loc) m->loc->locs = entries;
}

// A bad PIN record: the message, and the rest of the line is dropped.
template <class M>
void modpinerror(qelfile* fp, M m) {
  say(m);
  lastfield(fp);
}

void rdmodgroup(qelfile* fp, network* net, sym* s);

}  // namespace

void rdmodsymparms(qelfile* fp, modsym* m) {
  char* name;
  char* value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    if (name[0] == '\0') {
      addparm(&m->parms, value);
    } else if (fstrcmp(name, "INTERNAL") == 0) {
      m->internal = 1;
    } else if (fstrcmp(name, "FAST") == 0) {
      m->fast = 1, m->medfast = 0, m->slow = 0, m->medslow = 0;
    } else if (fstrcmp(name, "MEDFAST") == 0) {
      m->fast = 0, m->medfast = 1, m->slow = 0, m->medslow = 0;
    } else if (fstrcmp(name, "SLOW") == 0) {
      m->fast = 0, m->medfast = 0, m->slow = 1, m->medslow = 0;
    } else if (fstrcmp(name, "MEDSLOW") == 0) {
      m->fast = 0, m->medfast = 0, m->slow = 0, m->medslow = 1;
    } else if (fstrcmp(name, "NODELAY") == 0) {
      m->nodelay = 1;
    } else if (value && fstrcmp(name, "LOC") == 0) {
      setmodloc(m, excl, value);
    } else if (value && fstrcmp(name, "BLKNM") == 0) {
      m->blknm = stralloc(value);
    } else if (value && fstrcmp(name, "INIT") == 0) {
      m->init = stralloc(value);
    } else if (value && fstrcmp(name, "EQN") == 0) {
      m->eqn = stralloc(value);
    } else if (value && fstrcmp(name, "FREQ") == 0) {
      m->freq = tofloat(decval(value));
    } else if (value && fstrcmp(name, "PERIOD") == 0) {
      m->period = tofloat(decval(value));
    } else if (value && (fstrcmp(name, "THI") == 0 || fstrcmp(name, "TLO") == 0)) {
      int ns = 0;
      float v = getdutycycle("Symbol", m->name, value, &ns);
      if (fstrcmp(name, "THI") == 0)
        m->thi = v;
      else
        m->tlo = v;
      m->ns = ns ? 1 : 0;
    } else if (value && fstrcmp(name, "MODE") == 0) {
      m->mode = intval(value);
    } else if (value && fstrcmp(name, "GROUP") == 0) {
      m->group = stralloc(value);
    } else if (value && fstrcmp(name, "SIZE") == 0) {
      m->size = stralloc(value);
    } else if (value && fstrcmp(name, "ALIGN") == 0) {
      m->align = stralloc(value);
    } else if (value && fstrcmp(name, "FILE") == 0) {
      say(msgs::W30_MODEL_SYM_FILE);
    } else {
      say(msgs::W30_SYM_UNKNOWN, name);
    }
  }
}

void rdmodpinparms(qelfile* fp, modpin* mp) {
  char* name;
  char* value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    if (name[0] == '\0')
      addparm(&mp->parms, value);
    else if (fstrcmp(name, "INV") == 0)
      mp->inv = !mp->inv;
    else if (fstrcmp(name, "I") == 0)
      mp->iflag = 1;
    else if (fstrcmp(name, "K") == 0)
      mp->kflag = 1;
    else if (fstrcmp(name, "G") == 0)
      mp->gflag = 1;
    else if (!rddsparm(name, value, &mp->dsparms))
      say(msgs::W30_PIN_UNKNOWN, name);
  }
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
  if (old && old->pulsepol == '?')
    say(msgs::E19_MODEL_PIN_TWICE, name, m->name);
  modpin* mp = old ? old : mkmodpin(m, name);
  mp->dir = dir;
  mp->signame = stralloc(signame.c_str());
  mp->dlymin = dmin;
  mp->dlymax = dmax;
  rdmodpinparms(fp, mp);

  if (const prim* row = primrow(m->prim)) {
    const char* pad = row->padpin;
    if (pad && fstrcmp(name, pad) == 0) chkmodext(net, s, mp->signame);
  }
}

void rdmodgrp(qelfile* fp, network* net, modsym* m, sym* s) {
  for (;;) {
    if (nextrec(fp) == -1) return;
    const int code = rectype(fp);
    switch (code) {
      case R_UNKNOWN:
        break;
      case R_PIN:
        rdmodpin(fp, net, m, s);
        break;
      case R_SETUP:
        rdsetup(fp, nullptr, m);
        break;
      case R_PULSE:
        rdpulse(fp, nullptr, m);
        break;
      case R_END:
        return;
      case R_PWR:
        rdpwr(fp, net);
        break;
      case R_USER:
        rduser(fp, net);
        break;
      case R_EOF:
        say(msgs::E8_EOF_IN_MODEL);
        break;
      case R_HIER:
      case R_BUS:
        say(msgs::INTERNAL_RECTYPE, code);
        break;
      default:  // ZEBNET, PROG, PART, SYM, CFG, SIG, EXT, MODEL, ENDMOD, HIERG
        say(msgs::E7_IN_MODEL);
        lastfield(fp);
        break;
    }
  }
}

void rdmodsym(qelfile* fp, network* net, sym* s) {
  char* field = nullptr;
  char* name = rdsymhead(fp, &field);
  if (!name) return;
  const int prim = symtype(net, field);
  if (prim < 0) {
    say(msgs::E17_MODEL_SYM_TYPE, field);
    skipsymgrp(fp);
    return;
  }
  modsym* m = mkmodsym(s);
  m->name = name;
  m->prim = prim;
  m->sym = s;
  rdmodsymparms(fp, m);
  rdmodgrp(fp, net, m, s);
}

void rdmod(qelfile* fp, network* net, sym* s) { rdmodgroup(fp, net, s); }

namespace {

void rdmodgroup(qelfile* fp, network* net, sym* s) {
  for (;;) {
    if (nextrec(fp) == -1) {
      say(msgs::E9_NO_EOF);
      return;
    }
    const int code = rectype(fp);
    switch (code) {
      case R_UNKNOWN:
        break;
      case R_SYM:
        rdmodsym(fp, net, s);
        break;
      case R_PWR:
        rdpwr(fp, net);
        break;
      case R_USER:
        rduser(fp, net);
        break;
      case R_ENDMOD:
      case R_MODEL:
      case R_EOF:
        return;
      case R_HIER:
        lastfield(fp);
        break;
      case R_BUS:
        say(msgs::INTERNAL_MODEL_RECTYPE, code);
        break;
      default:  // ZEBNET, PROG, PART, PIN, SETUP, PULSE, CFG, END, SIG, EXT, HIERG
        say(msgs::E4_OUTSIDE_SYM);
        lastfield(fp);
        break;
    }
  }
}

}  // namespace

void reset_rdmodel() {
  rdmodelstate& idx = state<rdmodelstate>();
  idx.net = nullptr;
  idx.head = nullptr;
  idx.byname.clear();
}

}  // namespace torvask
