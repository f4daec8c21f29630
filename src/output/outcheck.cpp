#include "output/outcheck.h"

#include <cstdio>

#include "netlist/options.h"
#include "support/diag.h"
#include "support/inputfiles.h"
#include "support/messages.h"
#include "support/sysunix.h"

namespace torvask {

namespace {

// The message, then the end of the run with the exit code.
template <class M>
[[noreturn]] void refuse(M m, const char* name, int code) {
  say(m, name);
  errexit(code);
}

}  // namespace

void chkouttop(const options* opts) {
  if (opts->tostdout || !opts->outfile) return;
  if (samefileid(opts->outfile, opts->infile)) refuse(msgs::E287_OUTPUT_IS_INPUT, opts->outfile, 1);
}

void chkoutname(const options* opts) {
  if (opts->tostdout || !opts->outfile) return;
  if (isinputfile(opts->outfile)) refuse(msgs::E287_OUTPUT_IS_INPUT, opts->outfile, 4);
  // A name that resolves to a FIFO, device or socket, through links too:
  // writing there could block the run or feed a device, and replacing it
  // would destroy what the user put there. (A directory never gets this far:
  // the name check refuses it.)
  if (isspecialfile(opts->outfile)) refuse(msgs::E288_OUTPUT_NOT_FILE, opts->outfile, 4);
}

}  // namespace torvask
