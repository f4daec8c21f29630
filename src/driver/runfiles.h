// The files a run reads and writes, which a file written beside them (the
// hierarchy graph, the run summary) must never replace.
#pragma once
#include <string>
#include <vector>

namespace torvask {

struct options;
struct network;

// Whether `name` is the output netlist (standard output with -f), the report
// (whether or not it could be opened), one of the other files written beside
// them (`others`, an empty name standing for none; any of these may not exist
// yet), or the same file as a netlist read. A device, pipe or descriptor's name is none of these
// (it is written in place), except standard output with -f.
bool runfile(const std::string& name, const std::vector<std::string>& others, const options* opts,
             network* top);

}  // namespace torvask
