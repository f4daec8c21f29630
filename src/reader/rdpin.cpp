// PIN, CFG, SETUP and PULSE records, and the pin parameters.
#include <cstring>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/cfgorder.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/parmtable.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// A bad record: the message, and the rest of the line is dropped.
template <class M>
void recorderror(qelfile* fp, M m) {
  say(m);
  lastfield(fp);
}

// An unnamed parameter; an empty one is dropped without making the rare record.
void addpinparm(pin* p, char* value) {
  if (value && *value) addparm(&p->setrare().parms, value);
}

// The pins of a map symbol take only P (and unnamed parameters).
constexpr takers nomaps = allbut({KIND_CLBMAP, KIND_FMAP, KIND_HMAP});

void onmap(pin*, const char* name) { say(msgs::W30_PIN_ON_MAP, name); }

using parmset::setflag;

constexpr parmrule<pin> pinparms[] = {
    {"INV", nomaps, false, setflag<pin, parmset::INV>},
    {"I", nomaps, false, setflag<pin, parmset::IFLAG>},
    {"K", nomaps, false, setflag<pin, parmset::KFLAG>},
    {"G", nomaps, false, setflag<pin, parmset::GFLAG>},
    {"P", anysym, false, setflag<pin, parmset::PFLAG>},
};
// Stops the build when two rows carry the same name, so a lookup by name can match one row at
// most.
static_assert(namesdiffer(pinparms));

void unknownpinparm(pin*, const char* name) { say(msgs::W30_PIN_UNKNOWN, name); }

constexpr parmrecord<pin> pinrecord = {
    addpinparm,
    // DS-, DE-, S- and E- names, on the pins of other than map symbols.
    [](pin* p, char* name, char* value, const parmowner& owner) {
      // rddsparm pushes onto this local head, which starts as the list the pin already has. The
      // new head is stored back only on success, so an unknown name does not make the rare record.
      dsparm* ds = p->rare().dsparms;
      if (!nomaps.has(owner))
        onmap(p, name);
      else if (rddsparm(name, value, &ds))
        p->setrare().dsparms = ds;
      else
        unknownpinparm(p, name);
    },
    onmap,
    unknownpinparm,
};

}  // namespace

// Returns false and leaves the list alone unless the name starts with one of the four prefixes, in
// upper case. DS- and S- are kept as ds 1, DE- and E- as ds 0, and the prefix is cut off: DS-CLK
// is stored as name CLK with ds 1. New entries go to the front, so the list runs from the last one
// read back to the first.
bool rddsparm(const char* name, const char* value, dsparm** list) {
  int ds;
  const char* rest;
  if (std::strncmp(name, "DS-", 3) == 0) {
    ds = 1, rest = name + 3;
  } else if (std::strncmp(name, "DE-", 3) == 0) {
    ds = 0, rest = name + 3;
  } else if (std::strncmp(name, "S-", 2) == 0) {
    ds = 1, rest = name + 2;
  } else if (std::strncmp(name, "E-", 2) == 0) {
    ds = 0, rest = name + 2;
  } else {
    return false;
  }
  dsparm* d = alocT<dsparm>();
  d->name = stralloc(rest);
  // -1 marks a parameter given without a value, which keeps it apart from a given value of 0.
  d->value = value ? tofloat(decval(value)) : -1.0f;
  d->ds = ds;
  d->next = *list;
  *list = d;
  return true;
}

void rdpinparms(qelfile* fp, pin* p, const sym* s) {
  readparms(fp, p, pinparms, pinrecord, {s->prim, s->macro != 0});
}

// Takes name, direction, signal and delay in that order, then the parameters. The pin is looked up
// or made only after those four have been read, so a record refused on the way adds no pin to the
// symbol.
void rdpin(qelfile* fp, network* net, sym* s) {
  char* field = nextfield(fp);
  if (!field || !*field) {
    recorderror(fp, msgs::E18_PIN_NONAME);
    return;
  }
  char* name = pinname(field);
  char dir;
  if (charfield(fp, &dir) != 0) {
    recorderror(fp, msgs::E18_PIN_NODIR);
    return;
  }
  if (dir >= 'a' && dir <= 'z') dir = static_cast<char>(dir - 'a' + 'A');
  if (!(dir == 'I' || dir == 'O' || (dir == 'B' && s->macro))) {
    recorderror(fp, msgs::E18_PIN_BADDIR);
    return;
  }
  // A record that ends before the signal makes no pin and gives no message.
  field = nextfield(fp);
  if (!field || !*field) {
    lastfield(fp);
    return;
  }
  char signame[1024];  // only the first 1023 characters name the signal
  size_t len = std::strlen(field);
  // A field of 1500 characters gives len 1023, and the terminator then lands in the last byte,
  // signame[1023].
  if (len > sizeof signame - 1) len = sizeof signame - 1;
  std::memcpy(signame, field, len);
  signame[len] = '\0';
  double dmin, dmax;
  if (dlyfield(fp, &dmin, &dmax) == -1) {
    recorderror(fp, msgs::E18_PIN_DELAY);
    return;
  }
  // Pin names are unique on a symbol: at most one earlier pin can match.
  pin* old = findpin(s, name);
  // A polarity still at '?' means no PULSE record has set it, so the earlier pin is not one
  // waiting for its PIN record. The new record is applied even after the message: direction is
  // replaced, while a signal the pin already has stays.
  if (old && old->rare().pulsepol == '?') say(msgs::E19_PIN_TWICE, name, s->name);
  sig* sg = findsig(net, signame);
  pin* p = old ? old : mkpin(sg, s, name, 1);
  if (!p->sig) {
    // A pin first named by a PULSE record gets its signal now.
    p->sig = sg;
  }
  p->dir = dir;
  // A zero delay prints as none: a pin without other rare fields keeps none.
  if (p->hasrare() || dmin != 0.0 || dmax != 0.0) {
    pinrare& r = p->setrare();
    r.dlymin = dmin;
    r.dlymax = dmax;
  }
  rdpinparms(fp, p, s);
}

void rdcfg(qelfile* fp, sym* s) {
  const int kind = primkind(s->prim);
  if (kind != KIND_CLB && kind != KIND_IOB) {
    recorderror(fp, msgs::E21_CFG_WHERE);
    return;
  }
  // lastfield uses up the whole rest of the line as the command, so the empty case below only has
  // to print its message.
  char* text = lastfield(fp);
  if (!text || !*text) {
    say(msgs::E20_CFG_NOCOMMAND);
    return;
  }
  cfg* c = alocT<cfg>();
  c->text = stralloc(text);
  cfg_insert(s, c);
}

// Both names are copied as they are read, and mksetup is called only once the edge, setup time and
// hold time have passed. A bad record therefore leaves no half-filled setup behind.
void rdsetup(qelfile* fp, sym* s, modsym* m) {
  char* field = nextfield(fp);
  if (!field || !*field) {
    recorderror(fp, msgs::E27_SETUP_NOPIN);
    return;
  }
  char* datapin = stralloc(field);
  field = nextfield(fp);
  if (!field || !*field) {
    recorderror(fp, msgs::E27_SETUP_NOCLOCK);
    return;
  }
  char* clkname = stralloc(field);
  char edge;
  if (charfield(fp, &edge) != 0) {
    recorderror(fp, msgs::E27_SETUP_NOEDGE);
    return;
  }
  if (edge != '+' && edge != '-') {
    recorderror(fp, msgs::E27_SETUP_BADEDGE);
    return;
  }
  double sumin, sumax, holdmin, holdmax;
  if (dlyfield(fp, &sumin, &sumax) != 0) {
    recorderror(fp, msgs::E27_SETUP_TIME);
    return;
  }
  if (dlyfield(fp, &holdmin, &holdmax) != 0) {
    recorderror(fp, msgs::E27_SETUP_HOLD);
    return;
  }
  setup* su = mksetup(s, m);
  su->pin = datapin;
  su->clkname = clkname;
  su->edge = edge;
  su->sumin = tofloat(sumin);
  su->sumax = tofloat(sumax);
  su->holdmin = tofloat(holdmin);
  su->holdmax = tofloat(holdmax);
}

// A symbol takes precedence over a modsym; with neither, the record is still checked but its data
// is dropped.
void rdpulse(qelfile* fp, sym* s, modsym* m) {
  char* field = nextfield(fp);
  if (!field || !*field) {
    recorderror(fp, msgs::E25_PULSE_NOPIN);
    return;
  }
  char* name = pinname(field);
  char pol;
  if (charfield(fp, &pol) != 0) {
    recorderror(fp, msgs::E25_PULSE_NOPOLARITY);
    return;
  }
  if (pol != '+' && pol != '-') {
    recorderror(fp, msgs::E25_PULSE_BADPOLARITY);
    return;
  }
  double width = 0.0;
  if (floatfield(fp, &width) != 0) {
    recorderror(fp, msgs::E25_PULSE_WIDTH);
    return;
  }
  lastfield(fp);
  if (s) {
    // PULSE may come before the PIN record of the same pin. The pin is then made without a signal,
    // and rdpin later finds it by name and fills the signal in.
    pinrare& r = mkpin(nullptr, s, name, 0)->setrare();
    r.pulsepol = pol;
    r.pulsewidth = tofloat(width);
  } else if (m) {
    modpin* mp = mkmodpin(m, name);
    mp->pulsepol = pol;
    mp->pulsewidth = tofloat(width);
  }
}

}  // namespace torvask
