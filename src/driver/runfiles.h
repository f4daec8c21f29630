// The files a run reads and writes, which a file written beside them (the
// hierarchy graph, the run summary) must never replace.
#pragma once
#include <string>

namespace torvask {

struct options;
struct network;

// Whether `name` is the output netlist or the report (either may not exist
// yet), or the same file as a netlist read.
bool runfile(const std::string& name, const options* opts, network* top);

}  // namespace torvask
