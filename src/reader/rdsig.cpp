// Signal records: SIG, EXT, PWR and BUS.
#include <cstring>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

bool is(const char* name, const char* word) { return fstrcmp(name, word) == 0; }

// An unnamed parameter onto the list `field` of the signal's rare record; an
// empty one is dropped without making that record.
void addsigparm(sig* s, strnode* sigrare::*field, const char* value) {
  // The pointer to member lets one helper serve both lists: rdsig passes sigparms, rdext passes
  // extparms.
  if (value && *value) addparm(&(s->setrare().*field), value);
}

constexpr int MEMBERSIZE = 1024;  // composed bus member names hold 1023 characters

}  // namespace

// Flags are only ever set here, not cleared, so several SIG records for one signal add up. A
// parameter that needs a value but has none fails its test and falls through to the
// unknown-parameter message.
void rdsig(qelfile* fp, network* net) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    say(msgs::E22_SIG_NONAME);
    lastfield(fp);
    return;
  }
  sig* s = findsig(net, f);
  char *name, *value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    if (!*name) {
      addsigparm(s, &sigrare::sigparms, value);
    } else if (is(name, "X")) {
      s->xflag = 1;
    } else if (is(name, "C")) {
      s->cflag = 1;
    } else if (is(name, "N")) {
      s->nflag = 1;
    } else if (is(name, "L")) {
      s->lflag = 1;
    } else if (is(name, "S")) {
      s->sflag = 1;
    } else if (is(name, "SC")) {
      // scset records that SC was given at all; without a value, sc keeps what it had and no rare
      // record is made for it.
      s->scset = 1;
      if (value) s->setrare().sc = tofloat(decval(value));
    } else if (is(name, "W") && value) {
      s->setrare().w = intval(value);
    } else if (is(name, "PIN") && value) {
      setsigpin(net, s, stralloc(value));
    } else {
      say(msgs::W30_SIG_UNKNOWN, name);
    }
  }
}

void rdext(qelfile* fp, network* net) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    say(msgs::E23_EXT_NONAME);
    lastfield(fp);
    return;
  }
  sig* s = findsig(net, f);
  char dir;
  if (charfield(fp, &dir) != 0) {
    say(msgs::E23_EXT_NODIR);
    lastfield(fp);
    return;
  }
  if (dir >= 'a' && dir <= 'z') dir = static_cast<char>(dir - 'a' + 'A');
  if (dir != 'I' && dir != 'O' && dir != 'T' && dir != 'B' && dir != 'U') {
    say(msgs::E23_EXT_BADDIR, dir);
    lastfield(fp);
    return;
  }
  // The signal is marked external only now, after the direction has passed, so a refused record
  // sets none of these fields.
  s->dir = dir;
  s->ext = 1;
  s->ownext = 1;
  if (dir == 'U') s->internal = 1;
  // The pin field is optional. Leaving it out clears an extpin from an earlier EXT record, but
  // only when a rare record exists, since otherwise there is nothing to clear and no reason to
  // make one.
  f = nextfield(fp);
  if (f && *f)
    s->setrare().extpin = stralloc(f);
  else if (s->hasrare())
    s->setrare().extpin = nullptr;

  char *name, *value;
  int excl = 0;
  while (parmfield(fp, &name, &value, &excl)) {
    if (!*name) {
      addsigparm(s, &sigrare::extparms, value);
    } else if (is(name, "LOC") && value) {
      // The first LOC wins. Its zebloc is attached even when mksiglocs returns null, so a second
      // LOC is reported as extra in that case too.
      if (s->rare().loc) {
        say(msgs::W30_EXT_EXTRA_LOC, value, s->name);
      } else {
        zebloc* z = mkzebloc();
        s->setrare().loc = z;
        loc* l = mksiglocs(s, excl, value);
        if (l) z->locs = l;
      }
    } else if (is(name, "BLKNM") && value) {
      s->setrare().blknm = stralloc(value);
    } else if (is(name, "INTERNAL")) {
      s->internal = 1;
    } else if (is(name, "FAST")) {
      // The four speed words write the same field, so the last one on the record decides.
      s->speed = speedclass::FAST;
    } else if (is(name, "MEDFAST")) {
      s->speed = speedclass::MEDFAST;
    } else if (is(name, "SLOW")) {
      s->speed = speedclass::SLOW;
    } else if (is(name, "MEDSLOW")) {
      s->speed = speedclass::MEDSLOW;
    } else if (is(name, "INIT") && value) {
      s->setrare().init = stralloc(value);
    } else if (is(name, "NODELAY")) {
      s->nodelay = 1;
    } else if (is(name, "FREQ") && value) {
      s->setrare().freq = tofloat(decval(value));
    } else if (is(name, "PERIOD") && value) {
      s->setrare().period = tofloat(decval(value));
    } else if (is(name, "THI") && value) {
      int ns;
      s->setrare().thi = getdutycycle("Signal", s->name, value, &ns);
      s->ns = ns ? 1 : 0;
    } else if (is(name, "TLO") && value) {
      int ns;
      s->setrare().tlo = getdutycycle("Signal", s->name, value, &ns);
      s->ns = ns ? 1 : 0;
    } else {
      say(msgs::W30_EXT_UNKNOWN, name);
    }
  }
}

// One polarity applies to all signals on the record: 0 marks them as ground, 1 as supply. Each
// signal gets its flag, and its name is also handed to the network through addpwr_gnd or
// addpwr_vdd.
void rdpwr(qelfile* fp, network* net) {
  char pol;
  if (charfield(fp, &pol) != 0) {
    say(msgs::E26_PWR_NOPOLARITY);
    lastfield(fp);
    return;
  }
  if (pol != '0' && pol != '1') {
    say(msgs::E26_PWR_BADPOLARITY, pol);
    lastfield(fp);
    return;
  }
  while (char* f = nextfield(fp)) {
    // An empty field is skipped rather than ending the list: after polarity 0, the fields A,
    // empty, B mark both A and B. In rdbus an empty field ends the members.
    if (!*f) continue;
    sig* s = findsig(net, f);
    if (pol == '0') {
      s->gnd = 1;
      addpwr_gnd(net, f);
    } else {
      s->vdd = 1;
      addpwr_vdd(net, f);
    }
  }
}

// Bus D with the fields 0 and 1 gives the signals D<0> and D<1>. Each is put at the front, so
// members starts at D<1> and busnext leads on to D<0>, the reverse of the order in the record.
void rdbus(qelfile* fp, network* net) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    say(msgs::E24_BUS_NONAME);
    lastfield(fp);
    return;
  }
  bus* b = mkbus(net);
  b->name = stralloc(f);
  size_t namelen = std::strlen(b->name);
  char member[MEMBERSIZE];
  while ((f = nextfield(fp)) && *f) {
    // name<index>, cut to what the member buffer holds.
    size_t n = 0;
    // Clamping to the room left keeps n at 1023 or less, so the terminator fits. With a bus name
    // of 1022 characters, "<" takes the last place and the index is lost; all members then get the
    // same name, and the check for a signal already in the bus skips the repeats.
    auto put = [&](const char* t, size_t len) {
      size_t room = MEMBERSIZE - 1 - n;
      if (len > room) len = room;
      std::memcpy(member + n, t, len);
      n += len;
    };
    put(b->name, namelen);
    put("<", 1);
    put(f, std::strlen(f));
    put(">", 1);
    member[n] = '\0';
    sig* s = findsig(net, member);
    // A signal already in this bus stays where it is: adding it again would
    // make the member chain loop.
    if (s->rare().bus == b) continue;
    sigrare& r = s->setrare();
    r.bus = b;
    r.busnext = b->members;
    b->members = s;
    ++b->count;
  }
}

}  // namespace torvask
