// Record handlers of the reader, shared between its source files.
// Each is called right after rectype() has read the record keyword.
#pragma once

namespace torvask {

struct network;
struct qelfile;
struct sym;
struct modsym;
struct modpin;
struct pin;

// Header records (netread.cpp).
void rdprog(qelfile* fp, network* net);
void rdpart(qelfile* fp, network* net);
void rduser(qelfile* fp, network* net);

// Symbol groups (rdsym.cpp).
void rdsym(qelfile* fp, network* net);
// Reads the instance name (a private copy, the result) and the type (*type,
// valid until the next field) of a SYM record; on a missing one reports
// ERROR 17, skips the group and gives null.
char* rdsymhead(qelfile* fp, char** type);
void rdsymparms(qelfile* fp, sym* s);
void ignparm(const char* text, sym* s);
void rdsymgrp(qelfile* fp, network* net, sym* s);
void rdbitcfg(qelfile* fp, sym* s);

// Signal records (rdsig.cpp).
void rdsig(qelfile* fp, network* net);
void rdext(qelfile* fp, network* net);
void rdpwr(qelfile* fp, network* net);
void rdbus(qelfile* fp, network* net);

// Hierarchy groups (rdhierg.cpp).
void rdhierg(qelfile* fp, network* net);

// Model groups (rdmodel.cpp).
void rdmod(qelfile* fp, network* net, sym* s);
void rdmodsym(qelfile* fp, network* net, sym* s);
void rdmodsymparms(qelfile* fp, modsym* m);
void rdmodgrp(qelfile* fp, network* net, modsym* m, sym* s);
void rdmodpin(qelfile* fp, network* net, modsym* m, sym* s);
void rdmodpinparms(qelfile* fp, modpin* mp, const modsym* m);

// Pin, CFG and timing records (rdpin.cpp).
void rdpin(qelfile* fp, network* net, sym* s);
// The parameters of a pin of the symbol s (a map symbol's pins take fewer).
void rdpinparms(qelfile* fp, pin* p, const sym* s);
void rdcfg(qelfile* fp, sym* s);
void rdsetup(qelfile* fp, sym* s, modsym* m);
void rdpulse(qelfile* fp, sym* s, modsym* m);

// Helpers shared by the symbol, model and pin readers.
struct dsparm;
// Passes over the records of a rejected group up to and including its END
// record, or to the end of input.
void skipsymgrp(qelfile* fp);
// Reads a DS-/DE- (or S-/E-) pin parameter onto the front of *list; false
// when the name is not of that form.
bool rddsparm(const char* name, const char* value, dsparm** list);

}  // namespace torvask
