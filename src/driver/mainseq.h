// The driver's start-up and phase sequence.
#pragma once

namespace torvask {

// Runs the whole program; returns 0 on success (fatal stops throw exit_request).
int runmain(int argc, char** argv);
// The program as main runs it: runmain, with every stop (an exit request, out
// of memory) turned into its exit code, and the report finished on every way
// out. Returns the exit code.
int runprogram(int argc, char** argv);
// The banner: "<pgm> Ver. <ver>" and the notice line.
void banner();

}  // namespace torvask
