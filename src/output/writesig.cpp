// Signals: SIG, EXT and PWR records.
#include "netlist/netlist.h"
#include "output/netwrite.h"
#include "output/writeutil.h"

namespace torvask {

namespace {

void putext(outbuf* fp, sig* s, const char* netpfx, const ownprefix& own);
void putpwrlist(outbuf* fp, network* net, const pwr* list, bool power, const char* netpfx,
                const ownprefix& own);

}  // namespace

// The whole list goes through putsigs with no limit and no log. The pathscope must outlive that
// call, because the ownprefix holds a pointer to its path.
void writesig(outbuf* fp, network* net, int* count, wrgather* gather) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  // The report lists the bound signals of the top two levels.
  putsigs(fp, net->sigs, SIZE_MAX, netpfx, ownprefix{net->prefix, netpfx, &way.path()},
          gather ? gather->boundsink : nullptr, count, nullptr);
}

// Writes at most n signals from first on and stops early at the end of the list, so SIZE_MAX means
// all of them. False means that wrpoll ended the run before the next signal; the records already
// put stay in fp.
bool putsigs(outbuf* fp, sig* first, std::size_t n, const char* netpfx, const ownprefix& own,
             std::vector<const sig*>* bound, int* count, wrlog* log) {
  for (sig* s = first; s && n > 0; s = s->next, --n) {
    if (!wrpoll(fp, log)) return false;
    // A bound signal gets no record of its own and is not counted, since putsigname writes its
    // boundto in its place.
    if (s->boundto) {
      if (bound) bound->push_back(s);
      continue;
    }
    // Counted ahead of the test below, so a signal that needs no SIG record still adds one.
    if (count) ++*count;
    if (s->ext) {
      putext(fp, s, netpfx, own);
      continue;
    }
    // Without a flag, a w or a parameter there is nothing to say about the signal. A w of 0 is a
    // value and gets its record; -1 means none.
    if (!(s->lflag || s->xflag || s->cflag || s->nflag || s->sflag || s->scset ||
          s->rare().w > -1 || s->rare().sigparms))
      continue;
    fp->put("SIG, ", 5);
    putname(fp, s->prefix ? own.of(s->prefix) : netpfx, s->name);
    if (s->xflag) fp->put(", X", 3);
    if (s->cflag) fp->put(", C", 3);
    if (s->nflag) fp->put(", N", 3);
    if (s->lflag) fp->put(", L", 3);
    if (s->sflag) fp->put(", S", 3);
    if (s->scset) {
      fp->put(", SC", 4);
      // An sc of -1 stands for no value and leaves the bare ", SC".
      if (s->rare().sc != -1.0f) {
        fp->putc('=');
        fp->putf2(s->rare().sc);
      }
    }
    if (s->rare().w > -1) {
      fp->put(", W=", 4);
      fp->putint(s->rare().w);
    }
    putparms(fp, s->rare().sigparms);
    fp->putc('\n');
  }
  return true;
}

void writeext(outbuf* fp, sig* s, network* net) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  putext(fp, s, netpfx, ownprefix{net ? net->prefix : nullptr, netpfx, &way.path()});
}

void writepwr(outbuf* fp, network* net) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  putpwr(fp, net, netpfx, ownprefix{net->prefix, netpfx, &way.path()});
}

void putpwr(outbuf* fp, network* net, const char* netpfx, const ownprefix& own) {
  putpwrlist(fp, net, net->vdd, true, netpfx, own);
  putpwrlist(fp, net, net->gnd, false, netpfx, own);
}

namespace {

void putext(outbuf* fp, sig* s, const char* netpfx, const ownprefix& own) {
  fp->put("EXT, ", 5);
  putname(fp, s->prefix ? own.of(s->prefix) : netpfx, s->name);
  fp->put(", ", 2);
  fp->putc(s->dir);
  fp->put(", ", 2);
  fp->put(s->rare().extpin);
  putloclist(fp, s->rare().loc);
  puttext(fp, ", BLKNM=", s->rare().blknm);
  if (s->internal) fp->put(", INTERNAL");
  puttext(fp, ", ", speedname(s->speed));
  if (s->nodelay) fp->put(", NODELAY");
  puttext(fp, ", INIT=", s->rare().init);
  puttiming(fp, ", FREQ=", s->rare().freq);
  puttiming(fp, ", PERIOD=", s->rare().period);
  puttiming(fp, ", THI=", s->rare().thi, s->ns);
  puttiming(fp, ", TLO=", s->rare().tlo, s->ns);
  putparms(fp, s->rare().sigparms);
  putparms(fp, s->rare().extparms);
  fp->putc('\n');
}

// One PWR list, at most five names a line. A name whose signal has lost the
// list's polarity (binding gave the conflict to the other level) is left out.
void putpwrlist(outbuf* fp, network* net, const pwr* list, bool power, const char* netpfx,
                const ownprefix& own) {
  const char* head = power ? "PWR, 1" : "PWR, 0";
  int written = 0;
  for (const pwr* p = list; p; p = p->next) {
    // A name without a signal in the network is kept and put as it stands, without a prefix.
    sig* s = p->name ? lookupsig(net, p->name) : nullptr;
    if (s && !(power ? s->vdd : s->gnd)) continue;
    if (written == 0) fp->put(head, 6);
    fp->put(", ", 2);
    if (s)
      putsigname(fp, s, netpfx, own);
    else
      fp->put(p->name);
    // Counts the names put, not the entries passed, so those left out do not shorten a line: seven
    // names put make one line of five and one of two.
    ++written;
    if (written % 5 == 0) {
      fp->putc('\n');
      fp->put(head, 6);
    }
  }
  // The head is put only with a first name, so a list that is empty or wholly left out writes
  // nothing.
  if (written > 0) fp->putc('\n');
}

}  // namespace

}  // namespace torvask
