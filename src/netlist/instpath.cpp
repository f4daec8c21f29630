/*
 * Builds an instance path by climbing the parent links and then joining the collected names in
 * reverse, from the top down.
 */
#include "netlist/instpath.h"

#include <cstring>
#include <vector>

#include "netlist/netlist.h"

namespace torvask {

std::string instancepath(const network* net) {
  std::vector<const char*> names;
  std::size_t len = 0;
  // Stops at the network without a parent, which adds no name; a missing symbol name counts as an
  // empty part.
  for (const network* n = net; n && n->parent; n = n->parent) {
    const char* name = n->parentsym && n->parentsym->name ? n->parentsym->name : "";
    names.push_back(name);
    len += std::strlen(name) + 1;
  }
  std::string path;
  path.reserve(len);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '/';
    path += *it;
  }
  return path;
}

msgabout aboutinstance(const network* net) {
  return msgabout(net, [](const void* n) { return instancepath(static_cast<const network*>(n)); });
}

}  // namespace torvask
