// The netlist file that a name stands for.
#pragma once
#include <cstddef>

namespace torvask {

struct options;
struct xfn;

// The run's file search: -x, and the cache of directory listings.
struct filesearchstate;
filesearchstate& filesearch();
// Set by -x: only .qel netlists are read.
int& qelonly();

// A new copy (stralloc) of the netlist file chosen for name; dir is the slot of
// the directory remembered for this level. explicit_top: the name is the
// top-level netlist as written on the command line, whose extension decides.
char* getfilenm(options* opts, const char* name, char** dir, int explicit_top);
// A private copy (stralloc) of the whole name held in x.
char* fullname(const xfn* x);

// The directory listings read in this run: each read of a directory counts,
// a listing used again from the cache does not.
size_t dirlistings();

}  // namespace torvask
