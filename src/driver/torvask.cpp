// The program's entry point: runs the merge and turns exit requests into exit codes.
#include <cstdio>

#include "driver/error.h"
#include "driver/mainseq.h"

int main(int argc, char** argv) {
  int code;
  try {
    code = torvask::runmain(argc, argv);
  } catch (const torvask::exit_request& e) {
    code = e.code;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
