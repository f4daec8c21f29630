// The report's list of the netlist files read, written as each file is opened.
#pragma once

namespace torvask {

// One netlist file read, to the report and to standard output; the list's
// heading comes before the first one.
void rptfiles(const char* name);

// Run state: whether the heading was written.
void reset_readlist();

}  // namespace torvask
