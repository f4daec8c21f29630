// The merge report.
#pragma once
#include <vector>

namespace torvask {

struct options;
struct network;
struct sym;
struct sig;

// Chooses the report name (-o, else from the output name), opens the report
// and writes its header. rptfp is the report stream from then on; it is owned
// here and closed only by rptclose. The options record is only read.
void rptopen(const options* opts);
// The symbols of the tree under `top` that the report lists as unresolved:
// non-primitive, without a lower-level network and without DEF.
int unresolvedsyms(const network* top);
// The report name that rptopen chose ("" before).
const char* rptname();
// The closing sections: bindings, unresolved and unexpanded symbols, counts.
void report(network* top, options* opts, int count);

// A symbol the report lists, with the network whose file it names.
struct rptsym {
  const sym* s;
  const network* net;
};

// What the closing sections list and count for one tree, each list in the
// order the report prints it.
struct reportdata {
  const network* top = nullptr;  // the tree it was gathered for; null while none
  // Bound signals of the top network, then of each network right below it
  // (in the order of the top's macros), each network's in `sigs` order.
  std::vector<const sig*> bound;
  // Symbols of `syms` lists, a network's own before those of the networks
  // below it (macros order), each network's in list order: non-primitive
  // symbols left without a network and without DEF, and those with DEF.
  std::vector<rptsym> unresolved;
  std::vector<rptsym> unexpanded;
  long nsyms = 0;  // every symbol of every `syms` list of the tree

  long nunres() const { return static_cast<long>(unresolved.size()); }
  long nprim() const { return nsyms - nunres(); }
  void clear();
};

// The lists and counts for the tree under `top`: those the writer gathered
// while it wrote that tree (the report and the summary come only after it);
// empty lists for a tree it did not write.
const reportdata& reportlists(const network* top);

// The data the writer fills while it writes a tree (emptied here); it stands
// for that tree only once rptgathered names the tree, after the whole tree
// was written.
reportdata* rptgather();
void rptgathered(reportdata* data, const network* top);

// Finishes the report file: the report is written into a work file next to it
// and moved under the report name here, once nothing more can be written to
// it. The program calls it on every way out of the run; safe to call more
// than once.
void rptclose();

// Run state: the report file, its work file and name, which closing headings
// were written, and the data gathered for the closing sections. The reset
// finishes the report first.
void reset_report();

}  // namespace torvask
