// Netlist files kept in memory for the run, so that a file used by many
// instances is read from disk once.
#pragma once
#include <cstddef>
#include <ctime>

namespace torvask {

struct qelfile;

// Opens a netlist file like qelopen, keeping its bytes for the run once it is
// read a second time in the same state: a later open of the same file (the
// same device and inode, with the same size, modification time and change
// time, to the nanosecond) reads the kept bytes instead of the file. A file
// read only once is not kept. A file that changed in between is read again,
// and its new bytes take the place of the old ones; so is a file whose change
// time could not yet tell a later change from the last one (see
// tellslaterchange). Each record scans the bytes from the start, so a kept
// file gives every field and message that a fresh read of the same bytes gives.
qelfile* qelopenkept(const char* name);

// Releases every kept file and forgets the files read (records still open keep
// their bytes until closed).
void dropkept();

// The bytes kept at most; files beyond the bound are forgotten, the least
// recently used first, and a file larger than the bound is never kept.
void setkeptlimit(size_t bytes);
size_t keptbytes();

// The clock the file system stamps changes with, read before a stat whose
// answer is to be trusted later.
struct timespec changeclock();

// Whether the change time `changed`, got by a stat after `clock` was read by
// changeclock, tells every later change: a change made after the clock was
// read gets another change time. Not so while the clock has not passed the
// change time by the stamps' grain, as a change in the same tick of a coarse
// clock gets the same stamp. The grain is taken from the stamp's trailing zero
// digits; a stamp of whole seconds is taken for one of two seconds.
// The change time cannot be set back as the modification time can.
bool tellslaterchange(const struct timespec& changed, const struct timespec& clock);

// Run state (in the run's context, released with it): the kept files and the
// bound. This drops the kept files and restores the default bound.
void reset_keptfiles();

}  // namespace torvask
