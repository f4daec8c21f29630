// The merged design as structural Verilog-2005 (--verilog=FILE): one module,
// named after the top-level netlist file, whose ports are the top level's
// external signals and whose body is one instance for every symbol of the
// merged netlist, each pin connected by name to the wire of its signal.
// Every type used gets an empty module declaration marked as a black box,
// with the pins of the primitive library and of the PIN records that use it.
// Names are the ones the merged netlist shows (U1/U2/A), escaped where
// Verilog needs it.
#pragma once
#include <string>

namespace torvask {

struct network;

// Writes the design under `top` to `name` (through a work file); 0, or -1
// when the file cannot be written.
int writeverilog(network* top, const char* name);

// The module name that a top-level netlist file gives: its base name without
// directory and extension ("lib/top.qel": "top").
std::string vlogmodulename(const char* filename);

}  // namespace torvask
