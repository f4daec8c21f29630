// Writes the whole tree of networks as one flat netlist.
#pragma once

namespace torvask {

struct options;
struct network;

void writeqel(options* opts, network* top, int* count);

void reset_output();

}  // namespace torvask
