// Pieces shared by the netlist writers: names with prefixes, LOC lists,
// parameter fields and the break and disk checks.
#pragma once
#include "driver/error.h"
#include "netlist/netlist.h"
#include "output/outbuf.h"

namespace torvask {

struct zebloc;
struct dsparm;

inline const char* nz(const char* s) { return s ? s : ""; }
inline const char* prefixtext(const strnode* p) { return p ? nz(p->str) : ""; }
inline const char* netprefix(const network* net) { return net ? prefixtext(net->prefix) : ""; }

// Prefix text then the name; one leading '/' of the name is dropped when the
// prefix text is not empty.
void putname(outbuf* fp, const char* prefix, const char* name);
// A signal's written name: a bound signal stands for the signal it is bound to;
// a signal without a prefix node takes `fallback`.
void putsigname(outbuf* fp, const sig* s, const char* fallback);
// The parsed LOC entries: ", LOC=a;LOC<>b" ("<>" for prohibiting entries).
void putloclist(outbuf* fp, const zebloc* z);
// `label` then "%.2f" of v (and "ns" when asked), unless v is unset (-1.0).
void puttiming(outbuf* fp, const char* label, float v, bool ns = false);
// `label` then the text, when the text is set.
inline void puttext(outbuf* fp, const char* label, const char* text) {
  if (text) {
    fp->put(label);
    fp->put(text);
  }
}
// Each unnamed parameter as ",=%s".
void putparms(outbuf* fp, const strnode* parms);
// The part of a PIN line after the signal name: delay field, INV, the flag
// letters in `flags` (already selected), DS-/DE- parameters, unnamed
// parameters, the line end.
void putpintail(outbuf* fp, double dlymin, double dlymax, bool inv, const char* flags,
                const dsparm* ds, const strnode* parms);
// "SETUP, ..." lines.
struct setup;
void putsetups(outbuf* fp, const setup* s);
// Whether a primitive index names an inverting primitive, and its type name.
bool priminverts(int prim);
const char* primname(int prim);

// The break poll of the writer: hands on what is buffered, then stops.
inline void wrbreak(outbuf* fp) {
  if (breakflg) {
    fp->drain();
    breakprog();
  }
}
// The disk check: a stream error ends the run with ERROR 250.
void diskcheck(outbuf* fp);

}  // namespace torvask
