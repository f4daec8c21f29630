// The merge report.
#pragma once

namespace torvask {

struct options;
struct network;

// Chooses the report name (-o, else from the output name), opens the report
// and writes its header. rptfp is the report stream from then on; it is owned
// here and closed only by rptclose. The options record is only read.
void rptopen(const options* opts);
// The report name that rptopen chose ("" before).
const char* rptname();
// The closing sections: bindings, unresolved and unexpanded symbols, counts.
void report(network* top, options* opts, int count);

void rptbinding(network* net);
void rptunresolved(network* net);
void rptunexpanded(network* net);
void rptcount(network* net, int* nprim, int* nunres);

// Finishes the report file: the report is written into a work file next to it
// and moved under the report name here, once nothing more can be written to
// it. The program calls it on every way out of the run; safe to call more
// than once.
void rptclose();

// Run state: the report file, its work file and name, and which closing
// headings were written. The reset finishes the report first.
void reset_report();

}  // namespace torvask
