// The instance hierarchy as a Graphviz DOT graph (--dot=FILE): one node per
// network read, an edge from each network to the networks of its instances,
// and the symbols left unresolved or unexpanded as marked nodes. Repeated
// leaves under one parent fold into one node with a count, and the number of
// nodes drawn is capped, so that a design of any size gives a graph that can
// be laid out.
#pragma once
#include <string>
#include <string_view>

namespace torvask {

struct network;

// Nodes drawn at most; what lies beyond is summed up in one last node.
constexpr long DOT_MAXNODES = 2000;

// Writes the graph to `name` (through a work file); 0, or -1 when the file
// cannot be written.
int writedot(network* top, const char* name, long maxnodes = DOT_MAXNODES);

// A text as it may stand inside a quoted DOT label.
std::string dotlabel(std::string_view text);

}  // namespace torvask
