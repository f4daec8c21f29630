// Reading one netlist file into its network: the same pass for the
// top-level file and for every lower-level one.
#pragma once

namespace torvask {

struct network;
struct qelfile;

// Where the file stands in the design.
enum class filelevel {
  top,    // the input file: its scanned text is given back before the order is found
  lower,  // a file read for a non-primitive symbol
};

// Reads the opened file `fp` into `net`: its records, then the network's
// signal order, the symbols with a DEF parameter moved to its symbols, and
// the file closed. Returns false when the reader failed (ERROR 230 is then
// printed, repeating the reader's last message) or counted errors; the
// caller says what that stops.
bool read_netlist_file(network* net, qelfile* fp, filelevel level);

}  // namespace torvask
