#include "support/readlist.h"

#include <cstdio>

#include "support/context.h"
#include "support/diag.h"
#include "support/progress.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Whether the list's heading is still to be written in this run.
struct readliststate {
  static constexpr stateslot slot = stateslot::readlist;
  bool files_header = true;
};

// A line for the report and standard output: the report copy first (none
// when the report is standard error, where the console copy goes too).
void both(const char* fmt, const char* arg) {
  if (rptfp() && rptfp() != stderr) std::fprintf(rptfp(), fmt, arg);
  std::printf(fmt, arg);
}

}  // namespace

void rptfiles(const char* name) {
  progress_clearline();  // a live count on the terminal makes room
  bool& header = state<readliststate>().files_header;
  if (header) {
    header = false;
    both("%s", "\nList of files read\n");
  }
  both("    Read file %s\n", nz(name));
}

void reset_readlist() { state<readliststate>() = readliststate{}; }

}  // namespace torvask
