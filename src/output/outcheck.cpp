#include "output/outcheck.h"

#include <sys/stat.h>

#include <cstdio>

#include "netlist/options.h"
#include "support/diag.h"
#include "support/inputfiles.h"
#include "support/sysunix.h"

namespace torvask {

namespace {

// A one-line message to standard output and to the report.
[[noreturn]] void refuse(const char* fmt, const char* name, int code) {
  std::printf(fmt, name);
  if (rptfp && rptfp != stderr) std::fprintf(rptfp, fmt, name);
  errexit(code);
}

constexpr const char* is_input = "ERROR 287: Output file %s is an input netlist of this run.\n";

// A FIFO, device or socket: writing there could block the run or feed a
// device, and replacing it would destroy what the user put there. (A
// directory never gets this far: the name check refuses it.)
bool notafile(const char* name) {
  struct stat st;
  if (::lstat(hostpath(name).c_str(), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ||
         S_ISSOCK(st.st_mode);
}

}  // namespace

void chkouttop(const options* opts) {
  if (opts->tostdout || !opts->outfile) return;
  if (samefileid(opts->outfile, opts->infile)) refuse(is_input, opts->outfile, 1);
}

void chkoutname(const options* opts) {
  if (opts->tostdout || !opts->outfile) return;
  if (isinputfile(opts->outfile)) refuse(is_input, opts->outfile, 4);
  if (notafile(opts->outfile))
    refuse("ERROR 288: Output file %s is not a regular file.\n", opts->outfile, 4);
}

}  // namespace torvask
