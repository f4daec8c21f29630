/*
 * Stops the run with a message when the output file is also one of its inputs. chkouttop compares
 * it with the top input alone and exits with 1; chkoutname asks for any input file of the run and
 * exits with 4.
 */
#include "driver/outcheck.h"

#include <cstdio>

#include "driver/error.h"
#include "driver/options.h"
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

}  // namespace

void chkouttop(const options* opts) {
  // With -f no output file is named, so there is nothing to compare.
  if (opts->tostdout || !opts->outfile) return;
  if (samefileid(opts->outfile, opts->infile)) refuse(is_input, opts->outfile, 1);
}

void chkoutname(const options* opts) {
  if (opts->tostdout || !opts->outfile) return;
  if (isinputfile(opts->outfile)) refuse(is_input, opts->outfile, 4);
}

}  // namespace torvask
