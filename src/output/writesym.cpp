// Symbol groups: SYM, PIN, PULSE, SETUP, CFG records and MODEL groups.
#include <cstdio>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/prims.h"
#include "output/netwrite.h"
#include "output/report.h"
#include "output/writeutil.h"
#include "support/messages.h"

namespace torvask {

namespace {

// The ", HIERG = id" parameter; warns about a symbol whose place in the
// hierarchy is not known.
void puthierid(outbuf* fp, const sym* s, const network* net, wrlog* log) {
  // An id of -1 means no parameter. Without hiergs the network's hierid serves every symbol, if it
  // is above 0. With hiergs the symbol's own number counts: 7 is written as 7, -1 falls back on
  // the network's hierid with a warning, and 0 writes nothing.
  int id = -1;
  if (!net->hiergs) {
    if (net->hierid > 0) id = net->hierid;
  } else if (s->hierg > 0) {
    id = s->hierg;
  } else if (s->hierg == -1 && net->hierid > 0) {
    id = net->hierid;
    // Comes before the parameter is put, so the warning falls in the middle of the SYM line. For a
    // piece formatted on a thread, emitpiece gives the warnings marked in its log when the text
    // reaches that place.
    wrwarn(fp, s, log);
  }
  if (id >= 0) {
    fp->put(", HIERG = ");
    fp->putint(id);
  }
}

void putpin(outbuf* fp, const sym* owner, pin* p, const char* prefix, const ownprefix& own);
void putmodel(outbuf* fp, sym* s, network* net, const char* netpfx, const ownprefix& own);
void putmodpin(outbuf* fp, modpin* mp, network* net, modsym* ms, const char* netpfx,
               const ownprefix& own);

}  // namespace

void writesym(outbuf* fp, options* opts, network* net, int* /*count*/, wrgather* gather) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  putsyms(fp, opts, net, net->syms, SIZE_MAX, netpfx, ownprefix{net->prefix, netpfx, &way.path()},
          gather, nullptr);
}

// Puts up to n whole groups, each from SYM to END. The break poll stands at the head of the loop,
// so a false return never leaves a group half written. A null gather writes the same text and only
// skips the report data.
bool putsyms(outbuf* fp, const options* opts, network* net, sym* first, std::size_t n,
             const char* netpfx, const ownprefix& own, wrgather* gather, wrlog* log) {
  // The report counts every symbol written and lists the non-primitive ones,
  // in the order written here.
  reportdata* rd = gather ? gather->data : nullptr;
  for (sym* s = first; s && n > 0; s = s->next, --n) {
    if (!wrpoll(fp, log)) return false;
    // The signals of the next symbol's pins lie anywhere in memory: they are
    // fetched while this symbol is written.
    if (s->next)
      for (const pin* p = s->next->pins; p; p = p->next) __builtin_prefetch(p->sig);
    std::string_view pfx = netpfx;  // a symbol is named under its network's prefix
    int kind = primkind(s->prim);
    if (rd) {
      ++rd->nsyms;
      // A macro with a def is listed as unexpanded whether or not it has a subnet; one with
      // neither is unresolved. A macro with a subnet and no def adds to nsyms alone.
      if (kind == KIND_MACRO) {
        if (s->rare().def)
          rd->unexpanded.push_back({s, net});
        else if (!s->rare().subnet)
          rd->unresolved.push_back({s, net});
      }
    }
    fp->put("SYM, ", 5);
    putname(fp, pfx, s->name);
    fp->put(", ", 2);
    fp->putstr(symtypename(s));
    if (opts && opts->hierids) puthierid(fp, s, net, log);
    puttext(fp, ", ", speedname(s->speed));
    if (s->internal) fp->put(", INTERNAL");
    if (s->dbl) fp->put(", DOUBLE");
    if (s->decode) fp->put(", DECODE");
    if (s->nodelay) fp->put(", NODELAY");
    puttext(fp, ", BLKNM=", s->blknm);
    // A macro's location is put as the text it was kept with, while other symbols have theirs
    // built again from the list of locs.
    if (s->loc) {
      if (kind == KIND_MACRO) {
        fp->put(", ", 2);
        fp->put(s->loc->text);
      } else {
        putloclist(fp, s->loc);
      }
    }
    // The range test also guards the index into maptypes; a maptype outside it writes no MAP.
    if (s->maptype >= MAP_PUC && s->maptype <= MAP_PLO) puttext(fp, ", MAP=", maptypes[s->maptype]);
    puttext(fp, ", INIT=", s->init);
    puttext(fp, ", EQN=", s->rare().eqn);
    puttiming(fp, ", FREQ=", s->rare().freq);
    puttiming(fp, ", PERIOD=", s->rare().period);
    puttiming(fp, ", THI=", s->rare().thi, s->ns);
    puttiming(fp, ", TLO=", s->rare().tlo, s->ns);
    // Unset is -1, so a mode of 0 is written.
    if (s->rare().mode != -1) {
      fp->put(", MODE=");
      fp->putint(s->rare().mode);
    }
    puttext(fp, ", GROUP=", s->rare().group);
    puttext(fp, ", SIZE=", s->rare().size);
    puttext(fp, ", ALIGN=", s->rare().align);
    puttext(fp, ", FILE=", s->rare().file);
    puttext(fp, ", DEF=", s->rare().def);
    putparms(fp, s->rare().parms);
    fp->putc('\n');

    // The SYM line is closed by now. Pins, setups, configuration lines and the model follow as
    // records of their own, and END closes the group after them.
    for (pin* p = s->pins; p; p = p->next) putpin(fp, s, p, netpfx, own);
    putsetups(fp, s->rare().setups);
    for (cfg* c = s->rare().cfgs; c; c = c->next) {
      // For a KIND_BITCFG symbol the text is the whole line and takes no head.
      if (kind != KIND_BITCFG) fp->put("CFG, ", 5);
      fp->put(c->text);
      fp->putc('\n');
    }
    if (s->rare().model) putmodel(fp, s, net, netpfx, own);
    fp->put("END\n", 4);
  }
  return true;
}

// Opens no pathscope and passes an empty ownprefix; the given prefix serves for signals that have
// no prefix node.
void writepin(outbuf* fp, const sym* owner, pin* p, const char* prefix) {
  putpin(fp, owner, p, prefix, ownprefix{});
}

namespace {

void putpin(outbuf* fp, const sym* owner, pin* p, const char* prefix, const ownprefix& own) {
  // Leaves out the PULSE record along with the PIN record.
  if (!p->sig) return;
  fp->put("PIN, ", 5);
  fp->putstr(p->name);
  fp->put(", ", 2);
  fp->putc(p->dir);
  fp->put(", ", 2);
  putsigname(fp, p->sig, prefix, own);
  // An input keeps its inversion as given. On a pin of another direction it is dropped when the
  // owner's primitive inverts by itself: an inverted 'O' pin gets INV on a plain primitive but not
  // on an inverting one. With no owner it is kept.
  bool inv = p->inv && (p->dir == 'I' || !(owner && priminverts(owner->prim)));
  // Room for the four letters and the closing null, at which putpintail stops; a further flag
  // needs a larger array.
  char flags[5];
  int n = 0;
  if (p->gflag) flags[n++] = 'G';
  if (p->iflag) flags[n++] = 'I';
  if (p->kflag) flags[n++] = 'K';
  if (p->pflag) flags[n++] = 'P';
  flags[n] = '\0';
  putpintail(fp, p->rare().dlymin, p->rare().dlymax, inv, flags, p->rare().dsparms,
             p->rare().parms);
  // putpintail has ended the PIN line, so PULSE begins a line of its own. A width of 0 means that
  // the pin has no pulse.
  if (p->rare().pulsewidth != 0.0f) {
    fp->put("PULSE, ", 7);
    fp->put(p->name);
    fp->put(", ", 2);
    fp->putc(p->rare().pulsepol);
    fp->put(", ", 2);
    fp->putf2(p->rare().pulsewidth);
    fp->putc('\n');
  }
}

}  // namespace

void writemodel(outbuf* fp, sym* s, network* net) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  putmodel(fp, s, net, netpfx, ownprefix{net ? net->prefix : nullptr, netpfx, &way.path()});
}

void writemodpin(outbuf* fp, modpin* mp, network* net, modsym* ms) {
  pathscope way(net);
  const char* netpfx = netprefix(net);
  putmodpin(fp, mp, net, ms, netpfx, ownprefix{net ? net->prefix : nullptr, netpfx, &way.path()});
}

namespace {

// Writes the model inside the group of s, before that symbol's END. Each model symbol has its own
// END, and ENDMOD closes the whole. The names of all model symbols go under the network's prefix.
void putmodel(outbuf* fp, sym* s, network* net, const char* netpfx, const ownprefix& own) {
  fp->put("MODEL\n", 6);
  for (modsym* m = s->rare().model; m; m = m->next) {
    fp->put("SYM, ", 5);
    putname(fp, netpfx, m->name);
    fp->put(", ", 2);
    fp->put(primname(m->prim));
    putloclist(fp, m->loc);
    puttext(fp, ", BLKNM=", m->blknm);
    if (m->internal) fp->put(", INTERNAL");
    puttext(fp, ", ", speedname(m->speed));
    if (m->nodelay) fp->put(", NODELAY");
    puttext(fp, ", INIT=", m->init);
    puttext(fp, ", EQN=", m->eqn);
    puttiming(fp, ", FREQ=", m->freq);
    puttiming(fp, ", PERIOD=", m->period);
    puttiming(fp, ", THI=", m->thi, m->ns);
    puttiming(fp, ", TLO=", m->tlo, m->ns);
    if (m->mode != -1) {
      fp->put(", MODE=");
      fp->putint(m->mode);
    }
    puttext(fp, ", GROUP=", m->group);
    puttext(fp, ", SIZE=", m->size);
    puttext(fp, ", ALIGN=", m->align);
    putparms(fp, m->parms);
    fp->putc('\n');
    // The modsym is handed on because the inversion of its pins depends on its primitive, not on
    // that of the symbol around it.
    for (modpin* mp = m->pins; mp; mp = mp->next) putmodpin(fp, mp, net, m, netpfx, own);
    putsetups(fp, m->setups);
    fp->put("END\n", 4);
  }
  fp->put("ENDMOD\n", 7);
}

void putmodpin(outbuf* fp, modpin* mp, network* net, modsym* ms, const char* netpfx,
               const ownprefix& own) {
  // A model pin known only from a PULSE record names no signal and has no
  // direction: like a symbol pin without a signal it is not written, so that
  // the merged netlist reads back.
  if (!mp->signame) return;
  fp->put("PIN, ", 5);
  fp->put(mp->name);
  fp->put(", ", 2);
  fp->putc(mp->dir);
  fp->put(", ", 2);
  // Model pins name their signal by text; the network's index finds it.
  sig* s = mp->signame ? lookupsig(net, mp->signame) : nullptr;
  // A signal that is found is written through putsigname, which follows a binding and uses the
  // signal's own prefix. Otherwise the text goes out behind the network's prefix: "clk" under "a/"
  // gives "a/clk".
  if (s) {
    putsigname(fp, s, netpfx, own);
  } else {
    fp->put(netpfx);
    fp->put(mp->signame);
  }
  // The same rule as in putpin, with the model symbol as the owner.
  bool inv = mp->inv && (mp->dir == 'I' || !(ms && priminverts(ms->prim)));
  // Three letters and the closing null; model pins have no 'P' here.
  char flags[4];
  int n = 0;
  if (mp->gflag) flags[n++] = 'G';
  if (mp->iflag) flags[n++] = 'I';
  if (mp->kflag) flags[n++] = 'K';
  flags[n] = '\0';
  putpintail(fp, mp->dlymin, mp->dlymax, inv, flags, mp->dsparms, mp->parms);
  if (mp->pulsewidth != 0.0f) {
    fp->put("PULSE, ", 7);
    fp->put(mp->name);
    fp->put(", ", 2);
    fp->putc(mp->pulsepol);
    fp->put(", ", 2);
    fp->putf2(mp->pulsewidth);
    fp->putc('\n');
  }
}

}  // namespace

}  // namespace torvask
