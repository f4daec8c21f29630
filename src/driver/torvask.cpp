// The program's entry point: runs the merge and turns exit requests into exit codes.
#include <cstdio>
#include <new>

#include "driver/error.h"
#include "driver/mainseq.h"

int main(int argc, char** argv) {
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
