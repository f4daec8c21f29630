// The program's entry point: runs the merge and turns exit requests into exit codes.
#include <csignal>
#include <cstdio>
#include <new>

#include "driver/mainseq.h"
#include "support/breakkeys.h"
#include "support/diag.h"

int main(int argc, char** argv) {
  // A file-size limit or a reader that went away is an ordinary write error
  // for the whole process: the last flushes at exit, after the run restored
  // its signal handling, must not kill it either.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  int code;
  try {
    code = torvask::runmain(argc, argv);
  } catch (const torvask::exit_request& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    // An index of the standard library ran out of memory: the same stop as
    // the program's own allocators.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: Out of memory.\n", torvask::pgm_name);
    torvask::resetint();
    code = 3;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
