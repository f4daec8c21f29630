// The reference for what the writer gathers for the report: walks of a tree
// that give the same lists and counts, in the same order, without writing it.
#pragma once

#include "output/report.h"

namespace torvask::test {

// The whole walk of the tree under `top` into `out` (emptied first).
void rptwalk(network* top, reportdata* out);

// Gives the report the walk's lists for the tree under `top`, as if the
// writer had written it: report() and reportlists() then use them.
void gatherbywalk(network* top);

}  // namespace torvask::test
