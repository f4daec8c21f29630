#include "driver/mainseq.h"

#include <cstdio>

#include "driver/error.h"

namespace torvask {

void banner() {
  std::printf("%s Ver. %s\n", pgm_name, pgm_ver);
  std::printf("Merges a hierarchy of QEL netlists into one flat netlist.\n");
}

int runmain(int, char**) {
  setint();
  setpgm_ver();
  banner();
  resetint();
  return 0;
}

}  // namespace torvask
