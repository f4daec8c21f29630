// Netlist files kept in memory for the run, so that a file used by many
// instances is read from disk once.
#pragma once
#include <cstddef>

namespace torvask {

struct qelfile;

// Opens a netlist file like qelopen, keeping its bytes for the run once it is
// read a second time in the same state: a later open of the same file (the
// same device and inode, with the same size and modification time) reads the
// kept bytes instead of the file. A file read only once is not kept. A file
// that changed in between is read again, and its new bytes take the place of
// the old ones. Each record scans the bytes from the start, so a kept file
// gives every field and message that a fresh read of the same bytes gives.
qelfile* qelopenkept(const char* name);

// Releases every kept file and forgets the files read (records still open keep
// their bytes until closed).
void dropkept();

// The bytes kept at most; files beyond the bound are forgotten, the least
// recently used first, and a file larger than the bound is never kept.
void setkeptlimit(size_t bytes);
size_t keptbytes();

// Run state: the kept files and the bound.
void reset_keptfiles();

}  // namespace torvask
