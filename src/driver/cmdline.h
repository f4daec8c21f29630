// Command line and netlist file resolution.
#pragma once
#include "driver/options.h"

namespace torvask {

struct network;
struct xfn;

void parseargs(int argc, char** argv, options* opts, network* top);
[[noreturn]] void usage();
char* scanname(int* argc, char*** argv, int letter);
// A new copy (stralloc) of the netlist file chosen for name; dir is the slot of
// the directory remembered for this level.
char* getfilenm(options* opts, const char* name, char** dir, int explicit_dir);

void reset_cmdline();

}  // namespace torvask
