// The command line.
#pragma once
#include "netlist/options.h"

namespace torvask {

struct network;

void parseargs(int argc, char** argv, options* opts, network* top);
[[noreturn]] void usage();
char* scanname(int* argc, char*** argv, int letter);

}  // namespace torvask
