// The instance path of a network, for messages about an instance: known from
// the moment the network is read, before binding gives it its name prefix.
#pragma once
#include <string>

#include "support/diag.h"

namespace torvask {

struct network;

// The names of the symbols the network expands, from the top down, joined
// by "/": the text of its name prefix without the last "/"; "" at the top.
// O(depth).
std::string instancepath(const network* net);

// The messages said while the result lives are about the instance whose
// network is `net` (see msgabout).
msgabout aboutinstance(const network* net);

}  // namespace torvask
