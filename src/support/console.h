// With -f standard output carries exactly the netlist, and every console line
// goes to standard error. The netlist keeps a stream of its own on the
// original standard output; standard output itself is pointed at standard
// error, so that every printer of the program stays as it is.
#pragma once
#include <cstdio>

namespace torvask {

// Routes the console to standard error for the rest of the run.
void console_to_stderr();
// Puts standard output back where it was (the end of an in-process run).
void console_restore();
// The stream that carries the netlist with -f: standard output unless the
// console was routed away from it.
FILE* netlist_stream();
// Run state: the netlist's stream while the console is routed away;
// console_restore is its reset.

// Routes the console for one run when asked to, and puts it back however the
// run ends.
class consoleroute {
 public:
  explicit consoleroute(bool tostderr) {
    if (tostderr) console_to_stderr();
  }
  ~consoleroute() { console_restore(); }
  consoleroute(const consoleroute&) = delete;
  consoleroute& operator=(const consoleroute&) = delete;
};

}  // namespace torvask
