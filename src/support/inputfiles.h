// The files read as netlists in this run, known by device and inode, so that
// the merged netlist never replaces one of them whatever name it is given.
#pragma once
#include <sys/types.h>

namespace torvask {

// Notes a netlist file opened for reading.
void noteinput(dev_t dev, ino_t ino);
// Whether the file of that name (links followed) was opened as a netlist.
bool isinputfile(const char* name);
// Whether both names exist and are the same file (links followed).
bool samefileid(const char* a, const char* b);

// Run state: the files noted.
void reset_inputfiles();

}  // namespace torvask
