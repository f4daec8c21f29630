// Checks of the output name made before anything is written to it.
#pragma once

namespace torvask {

struct options;

// The output is the top-level netlist itself: ERROR 287, exit code 1.
// Runs before the top-level netlist is read.
void chkouttop(const options* opts);
// The output is a netlist read in this run (ERROR 287), or something other
// than a file that a merged netlist may replace (ERROR 288): exit code 4.
// Runs before the netlist is written.
void chkoutname(const options* opts);

}  // namespace torvask
