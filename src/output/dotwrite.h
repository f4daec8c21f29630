// The instance hierarchy as a Graphviz DOT graph (--dot=FILE): one node per
// network read, an edge from each network to the networks of its instances,
// and the symbols left unresolved or unexpanded as marked nodes. Repeated
// leaves under one parent fold into one node with a count, and the number of
// nodes drawn is capped. A design whose tree would still be too big to read
// gets the graph of its cells instead: one node per distinct netlist file,
// an edge to each file its instances use, labelled with their number.
#pragma once
#include <string>
#include <string_view>

namespace torvask {

struct network;

// Nodes drawn at most; what lies beyond is summed up in one last node.
constexpr long DOT_MAXNODES = 2000;
// Above this many nodes the instance tree is no longer readable once laid
// out: the graph of the cells is drawn instead (one node per netlist file).
constexpr long DOT_TREEMAX = 200;

// Writes the graph to `name` (through a work file): the instance tree, or,
// when it would draw more than DOT_TREEMAX nodes and `instances` is false, the
// cell graph. 0, or -1 when the file cannot be written.
int writedot(network* top, const char* name, bool instances = false, long maxnodes = DOT_MAXNODES);

// A text as it may stand inside a quoted DOT label.
std::string dotlabel(std::string_view text);

}  // namespace torvask
