// Keeps the CFG commands of a symbol in the order of the ordered insertion
// walk: a new command goes before the first listed command that compares
// greater under fstrcmp, so equal commands keep their arrival order. Because
// fstrcmp is not transitive, that order depends on the arrival order; the
// fast placement here finds exactly the walk's place without walking.
#pragma once
#include <cstddef>

namespace torvask {

struct cfg;
struct sym;
struct cfgorder;

cfgorder* cfgorder_make();
void cfgorder_free(cfgorder* o);
// Takes over a command that is already at the end of the list built so far.
void cfgorder_adopt(cfgorder* o, cfg* c);
// Links c into the list whose head is *head, at the place of the walk.
void cfgorder_insert(cfgorder* o, cfg** head, cfg* c);

// The plain insertion walk: the reference that the fast placement must match.
void cfg_insert_walk(cfg** head, cfg* c);

// Inserts c among the commands of s. The order of the symbol whose group is
// being read is kept between calls; a command for another symbol (or a list
// changed by other means) starts a new one from the symbol's list.
void cfg_insert(sym* s, cfg* c);
// Run state (in the run's context, released with it): the order kept for the
// symbol whose group is being read. This drops it (the group is complete, or
// the run is reset).
void cfg_release();

}  // namespace torvask
