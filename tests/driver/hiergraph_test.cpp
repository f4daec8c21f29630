// The hierarchy graph of --dot=FILE, checked for its structure on every run
// (one graph, braces balanced, every edge between declared nodes, a tree),
// for what its nodes say, for the folding of repeated leaves and the cap on
// the nodes drawn, and laid out by Graphviz where it is installed.
#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/wholerun.h"
#include "output/dotwrite.h"
#include "support/context.h"

namespace torvask {
namespace {

struct dotnode {
  std::string label;  // as written, escapes kept
  std::string attrs;  // what follows the label
  int parents = 0;
};

struct dotgraph {
  std::map<std::string, dotnode> nodes;
  std::vector<std::string> order;  // node names as declared
  std::vector<std::pair<std::string, std::string>> edges;
};

// Reads the graph line by line and checks its structure on the way.
dotgraph readgraph(const std::string& text) {
  dotgraph g;
  // Braces outside quoted text balance, and close only at the end.
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '{') {
      ++depth;
    } else if (!quoted && c == '}') {
      EXPECT_GT(depth, 0);
      if (--depth == 0) {
        EXPECT_EQ(text.substr(i), "}\n");
      }
    }
  }
  EXPECT_FALSE(quoted);
  EXPECT_EQ(depth, 0);

  // The instance tree (n0, n1, ... and "more") or the cell graph (c0, c1, ...,
  // its edges labelled with a count).
  static const std::regex node(
      R"re(  (n[0-9]+|more|c[0-9]+) \[label="((?:[^"\\]|\\.)*)"(.*)\];)re");
  static const std::regex edge(
      R"re(  (n[0-9]+|c[0-9]+) -> (n[0-9]+|more|c[0-9]+)( \[style=dotted\]| \[label="[1-9][0-9]*"\])?;)re");
  std::size_t at = 0;
  int line = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1, ++line) {
    const std::string l = text.substr(at, nl - at);
    std::smatch m;
    if (line == 0) {
      EXPECT_TRUE(l == "digraph hierarchy {" || l == "digraph cells {") << l;
    } else if (line == 1) {
      EXPECT_EQ(l, "  node [shape=box, fontsize=10];");
    } else if (l == "}") {
      EXPECT_EQ(nl + 1, text.size());
    } else if (std::regex_match(l, m, node)) {
      EXPECT_TRUE(g.nodes.emplace(m[1], dotnode{m[2], m[3], 0}).second) << "twice: " << l;
      g.order.push_back(m[1]);
    } else if (std::regex_match(l, m, edge)) {
      // Both ends declared before the edge.
      EXPECT_TRUE(g.nodes.count(m[1])) << l;
      EXPECT_TRUE(g.nodes.count(m[2])) << l;
      if (g.nodes.count(m[2])) ++g.nodes[m[2]].parents;
      g.edges.emplace_back(m[1], m[2]);
    } else {
      ADD_FAILURE() << "not a line of the graph: " << l;
    }
  }
  // A tree: the top has no parent, every other node one (the summary node
  // stands for children of many). The cells: the top file has no parent,
  // every other cell is used by one at least.
  const bool cells = text.rfind("digraph cells {", 0) == 0;
  for (const auto& [name, n] : g.nodes) {
    if (name == "more") continue;
    if (cells)
      EXPECT_EQ(n.parents > 0, name != "c0") << name;
    else
      EXPECT_EQ(n.parents, name == "n0" ? 0 : 1) << name;
  }
  return g;
}

// The instances a node stands for: the count of a folded node, else one.
long instances(const dotnode& n) {
  static const std::regex folded(R"(^[^\\]*\.\.[^\\]* x([0-9]+)\\n)");
  std::smatch m;
  return std::regex_search(n.label, m, folded) ? std::stol(m[1]) : 1;
}

long morecount(const dotgraph& g) {
  auto it = g.nodes.find("more");
  if (it == g.nodes.end()) return 0;
  std::smatch m;
  static const std::regex more(R"(^\.\.\. ([0-9]+) more$)");
  EXPECT_TRUE(std::regex_match(it->second.label, m, more)) << it->second.label;
  return m.empty() ? 0 : std::stol(m[1]);
}

// Graphviz lays the graph out, when it is installed; false when it is not.
bool layout(const std::string& file) {
  if (std::system("command -v dot >/dev/null 2>&1") != 0) return false;
  const int rc = std::system(("dot -Tsvg '" + file + "' -o '" + file + ".svg' 2>&1").c_str());
  EXPECT_EQ(rc, 0);
  return true;
}

class HierarchyGraph : public test::RunTest {};

TEST_F(HierarchyGraph, NodesNameInstanceTypeAndFileAndMarkWhatWasNotRead) {
  const std::string dir = test::casecopy("report_counts_unresolved_symbols");
  const test::runresult r = test::runin(dir, {"top", "out", "--dot=tree.dot"});
  ASSERT_EQ(r.rc, 0);
  const dotgraph g = readgraph(test::read_file(dir + "/tree.dot"));
  std::set<std::string> labels;
  for (const auto& [name, n] : g.nodes) labels.insert(n.label + n.attrs);
  const std::set<std::string> want = {
      "(top)\\ntop.qel",
      "U1\\nMID\\nmid.qel",
      "M1\\nLEAF\\nleaf.qel",
      "U2\\nGONE\\nunresolved, style=dashed, color=red",
      "M2\\nNOPE\\nunresolved, style=dashed, color=red",
      "U3\\nBLK\\nnot expanded, style=dashed, color=blue",
      "L2\\nDEEP\\nnot expanded, style=dashed, color=blue",
  };
  EXPECT_EQ(labels, want);
  if (!layout(dir + "/tree.dot")) GTEST_SKIP() << "Graphviz is not installed";
}

// top holds 20000 instances of one leaf netlist, two of another, and `mids`
// instances of a netlist that holds a leaf instance and an unresolved symbol.
void writewide(const std::string& dir, int mids) {
  std::string top = "ZEBNET, 4\nPART, 4005\n";
  for (int i = 1; i <= 20000; ++i)
    top += "SYM, U" + std::to_string(i) + ", CELL\nPIN, A, I, N\nEND\n";
  top += "SYM, V1, OTHER\nPIN, A, I, N\nEND\nSYM, V2, OTHER\nPIN, A, I, N\nEND\n";
  for (int i = 1; i <= mids; ++i)
    top += "SYM, M" + std::to_string(i) + ", MID\nPIN, A, I, N\nEND\n";
  test::write_file(dir + "/top.qel", top + "EXT, N, I,\nEOF\n");
  const std::string leaf =
      "ZEBNET, 4\nPART, 4005\nSYM, F, DFF\nPIN, D, I, A\nEND\nEXT, A, I,\nEOF\n";
  test::write_file(dir + "/cell.qel", leaf);
  test::write_file(dir + "/other.qel", leaf);
  test::write_file(dir + "/mid.qel",
                   "ZEBNET, 4\nPART, 4005\nSYM, C, CELL\nPIN, A, I, A\nEND\nSYM, X, NOPE\nEND\n"
                   "EXT, A, I,\nEOF\n");
}

TEST_F(HierarchyGraph, RepeatedLeavesFoldAndTheDrawnNodesAreCapped) {
  struct {
    int mids;
    long nodes;  // declared, the summary node included
  } cases[] = {
      // 20000 + 2 leaves: three nodes; each MID: itself, its CELL, its NOPE.
      {100, 1 + 2 + 3 * 100},
      {3000, DOT_MAXNODES + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mids);
    const std::string dir = test::scratch_dir();
    writewide(dir, c.mids);
    const test::runresult r = test::runin(dir, {"top", "out", "--dot=tree.dot", "--dot-instances"});
    ASSERT_EQ(r.rc, 0);
    const dotgraph g = readgraph(test::read_file(dir + "/tree.dot"));
    EXPECT_EQ(static_cast<long>(g.nodes.size()), c.nodes);
    // The folded leaves of the top come first.
    std::set<std::string> first = {g.nodes.at("n1").label, g.nodes.at("n2").label};
    EXPECT_EQ(first, (std::set<std::string>{"U1..U20000 x20000\\nCELL\\ncell.qel",
                                            "V1..V2 x2\\nOTHER\\nother.qel"}));
    // Every instance is drawn, folded into a node, or counted in the summary.
    long drawn = 0;
    for (const auto& [name, n] : g.nodes)
      if (name != "n0" && name != "more") drawn += instances(n);
    EXPECT_EQ(drawn + morecount(g), 20000 + 2 + 3L * c.mids);
    EXPECT_EQ(g.nodes.count("more"), c.mids > 1000 ? 1u : 0u);
    // What the layout has to place stays small whatever the design: at most
    // the capped nodes, an edge into each from its one parent and into the
    // summary from each node that has children beyond the cap, and short
    // lines (a folded node names only the first and the last instance).
    const std::string text = test::read_file(dir + "/tree.dot");
    EXPECT_LE(static_cast<long>(g.nodes.size()), DOT_MAXNODES + 1);
    EXPECT_LE(g.edges.size(), 2 * g.nodes.size());
    std::size_t longest = 0;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      longest = std::max(longest, nl - at);
    EXPECT_LT(longest, 100u);
    layout(dir + "/tree.dot");
  }
}

// Runs fn on a thread with a small stack: a walk with a frame per level
// would overflow it long before the bottom of the chain.
void onsmallstack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  // The thread works on the caller's run.
  struct job {
    const std::function<void()>* fn;
    context* run;
  } j{&fn, &cur()};
  auto body = [](void* arg) -> void* {
    job* jb = static_cast<job*>(arg);
    usecontext use(*jb->run);
    (*jb->fn)();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &j), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST_F(HierarchyGraph, AChainTwentyThousandLevelsDeep) {
  constexpr int depth = 20000;
  const std::string dir = test::scratch_dir();
  const std::string head = "ZEBNET, 4\nPART, 4005\n";
  test::write_file(dir + "/top.qel", head + "SYM, U, c1\nPIN, A, I, A\nEND\nEXT, A, I,\nEOF\n");
  for (int i = 1; i < depth; ++i)
    test::write_file(
        dir + "/c" + std::to_string(i) + ".qel",
        head + "SYM, U, c" + std::to_string(i + 1) + "\nPIN, A, I, A\nEND\nEXT, A, I,\nEOF\n");
  test::write_file(dir + "/c" + std::to_string(depth) + ".qel",
                   head + "SYM, F, DFF\nPIN, D, I, A\nEND\nEXT, A, I,\nEOF\n");
  test::runresult r;
  onsmallstack([&] {
    r = test::runin(dir, {"top", "out", "--dot=tree.dot", "--dot-instances", "--json=s.json"});
  });
  ASSERT_EQ(r.rc, 0);
  const dotgraph g = readgraph(test::read_file(dir + "/tree.dot"));
  // The cap, and a summary of the levels below it; the last level is a leaf.
  EXPECT_EQ(static_cast<long>(g.nodes.size()), DOT_MAXNODES + 1);
  EXPECT_EQ(morecount(g), depth - (DOT_MAXNODES - 1));
  EXPECT_EQ(g.nodes.at("n1").label, "U\\nc1\\nc1.qel");

  // Without --dot-instances: the cells, one per file, each used once.
  onsmallstack([&] { r = test::runin(dir, {"top", "out", "--dot=cells.dot"}); });
  ASSERT_EQ(r.rc, 0);
  const dotgraph cells = readgraph(test::read_file(dir + "/cells.dot"));
  EXPECT_EQ(static_cast<long>(cells.nodes.size()), depth + 1);
  EXPECT_EQ(static_cast<long>(cells.edges.size()), depth);
  EXPECT_EQ(cells.nodes.at("c1").label, "c1.qel\\n1 instance\\n1 symbol");
}

// Above DOT_TREEMAX drawn nodes the graph shows the cells: one node per
// netlist file with its instances and symbols, one per type left unresolved,
// and an edge to each cell used, labelled with the instances; the tree stays
// for a design that draws few nodes.
TEST_F(HierarchyGraph, ABigTreeIsDrawnAsItsCells) {
  struct {
    int mids;
    bool cells;
  } cases[] = {{10, false}, {100, true}, {3000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mids);
    const std::string dir = test::scratch_dir();
    writewide(dir, c.mids);
    const test::runresult r = test::runin(dir, {"top", "out", "--dot=g.dot"});
    ASSERT_EQ(r.rc, 0);
    const std::string text = test::read_file(dir + "/g.dot");
    const dotgraph g = readgraph(text);
    if (!c.cells) {
      EXPECT_EQ(text.rfind("digraph hierarchy {", 0), 0u);
      EXPECT_LE(static_cast<long>(g.nodes.size()), DOT_TREEMAX);
      continue;
    }
    EXPECT_EQ(text.rfind("digraph cells {", 0), 0u);
    const std::string m = std::to_string(c.mids);
    std::set<std::string> labels;
    for (const auto& [name, n] : g.nodes) labels.insert(n.label + n.attrs);
    EXPECT_EQ(labels, (std::set<std::string>{
                          "top.qel\\n1 instance\\n" + std::to_string(20002 + c.mids) + " symbols",
                          "mid.qel\\n" + m + " instances\\n2 symbols",
                          "other.qel\\n2 instances\\n1 symbol",
                          "cell.qel\\n" + std::to_string(20000 + c.mids) + " instances\\n1 symbol",
                          "NOPE\\n" + m + " instances\\nunresolved, style=dashed, color=red",
                      }));
    // Edges from the top to mid, other and cell, from mid to cell and NOPE,
    // each labelled with the instances.
    EXPECT_EQ(g.edges.size(), 5u);
    EXPECT_NE(text.find("[label=\"20000\"]"), std::string::npos);
    EXPECT_NE(text.find("[label=\"" + m + "\"]"), std::string::npos);
    EXPECT_NE(text.find("[label=\"2\"]"), std::string::npos);
    layout(dir + "/g.dot");
  }
}

// A name that cannot be written, or that names a file of the run (which the
// graph would replace, or which would replace the graph), is a warning; the
// run and its files stay as they were.
TEST_F(HierarchyGraph, ANameThatCannotBeWrittenIsAWarningAndKeepsTheExitCode) {
  const test::runresult plain = test::runin(test::casecopy("example"), {"top", "out"});
  const std::string netlist = test::read_file(test::casecopy("example") + "/top.qel");
  struct {
    std::string name;
    bool refused;
  } cases[] = {
      {"no/such/dir/tree.dot", true}, {"./out.qel", true},  {"out.mrg", true}, {"top.qel", true},
      {"lib/../lib/tff.qel", true},   {"other.txt", false},  // an unrelated file is replaced
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = test::casecopy("example");
    test::write_file(dir + "/other.txt", "old\n");
    const std::string tff = test::read_file(dir + "/lib/tff.qel");
    const test::runresult r = test::runin(dir, {"top", "out", "--dot=" + c.name});
    EXPECT_EQ(r.rc, 0);
    const std::string warning = "Warning 293: Unable to write hierarchy graph " + c.name + "\n";
    EXPECT_EQ(r.out, plain.out + (c.refused ? warning : ""));
    const std::string report = test::read_file(dir + "/out.mrg");
    EXPECT_EQ(report.find(warning) != std::string::npos, c.refused);
    EXPECT_EQ(report.rfind("TORVASK Ver.", 0), 0u);
    EXPECT_EQ(test::read_file(dir + "/top.qel"), netlist);
    EXPECT_EQ(test::read_file(dir + "/lib/tff.qel"), tff);
    EXPECT_EQ(test::read_file(dir + "/out.qel").rfind("ZEBNET", 0), 0u);
    EXPECT_EQ(test::read_file(dir + "/other.txt").rfind("digraph", 0) == 0, !c.refused);
  }
}

}  // namespace
}  // namespace torvask
