// The reference the signal-order tests compare against: a network whose list
// is built by the plain insertion walk, with findsig's rule that a name equal
// under fstrcmp to a listed one is not added again. Header only, so that the
// fuzz targets use it without the test framework.
#pragma once
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/xstr.h"

namespace torvask::test {

inline network* walk_network(const std::vector<std::string>& names) {
  network* net = initnetwork(nullptr);
  for (const std::string& n : names) {
    bool seen = false;
    for (sig* s = net->sigs; s && !seen; s = s->next) seen = fstrcmp(s->name, n.c_str()) == 0;
    if (seen) continue;
    sig* s = alocT<sig>();
    s->name = stralloc(n.c_str());
    sigs_insert_walk(net, s);
  }
  return net;
}

}  // namespace torvask::test
