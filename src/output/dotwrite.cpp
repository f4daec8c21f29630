#include "output/dotwrite.h"

#include <cstdio>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "output/sidefile.h"
#include "output/utf8.h"
#include "support/xstr.h"

namespace torvask {

namespace {

enum class leafkind { NETWORK, UNRESOLVED, UNEXPANDED };

bool hasnetchild(const network* n) {
  for (const sym* s = n->macros; s; s = s->next)
    if (s->rare().subnet) return true;
  return false;
}

bool isleaf(const network* n) {
  if (hasnetchild(n)) return false;
  for (const sym* s = n->syms; s; s = s->next)
    if (lonesym(s)) return false;
  for (const sym* s = n->macros; s; s = s->next)
    if (lonesym(s)) return false;
  return true;
}

// Leaves of one parent with the same kind, type and file, drawn as one node.
struct leafgroup {
  leafkind kind;
  std::string type, file;
  std::string first, last;  // instance names, in list order
  long count = 0;
};

class dotgraph {
 public:
  dotgraph(FILE* f, long maxnodes) : f_(f), max_(maxnodes) {}

  // The nodes declared by the last write.
  long drawn() const { return drawn_; }

  void write(network* top) {
    std::fputs("digraph hierarchy {\n", f_);
    std::fputs("  node [shape=box, fontsize=10];\n", f_);
    const long root = node("(top)\\n" + dotlabel(nz(top->filename)), "");
    std::deque<std::pair<network*, long>> todo{{top, root}};
    while (!todo.empty()) {
      auto [net, id] = todo.front();
      todo.pop_front();
      children(net, id, todo);
    }
    if (hidden_ > 0) {
      std::fprintf(f_, "  more [label=\"... %ld more\", style=dotted];\n", hidden_);
      for (long p : cutparents_) std::fprintf(f_, "  n%ld -> more [style=dotted];\n", p);
    }
    std::fputs("}\n", f_);
  }

 private:
  // Declares a node when the cap allows; its number, or -1.
  long node(const std::string& label, const char* style) {
    if (drawn_ >= max_) return -1;
    std::fprintf(f_, "  n%ld [label=\"%s\"%s];\n", drawn_, label.c_str(), style);
    return drawn_++;
  }

  void edge(long from, long to) {
    if (from >= 0 && to >= 0) std::fprintf(f_, "  n%ld -> n%ld;\n", from, to);
  }

  // What stands below `net` (node `id`, -1 when not drawn): one node for each
  // group of leaves, then one for each network that has children of its own.
  // Breadth first: the levels near the top are drawn before the cap is met.
  void children(network* net, long id, std::deque<std::pair<network*, long>>& todo) {
    std::vector<leafgroup> groups;
    std::map<std::tuple<leafkind, std::string, std::string>, std::size_t> groupof;
    std::vector<sym*> inner;  // instances whose networks have children of their own
    bool cut = false;
    auto leaf = [&](leafkind kind, const sym* s, const char* file) {
      auto key = std::make_tuple(kind, std::string(nz(s->rare().type)), std::string(nz(file)));
      auto [it, fresh] = groupof.emplace(key, groups.size());
      if (fresh)
        groups.push_back({.kind = kind,
                          .type = std::get<1>(key),
                          .file = std::get<2>(key),
                          .first = nz(s->name),
                          .last = "",
                          .count = 0});
      leafgroup& g = groups[it->second];
      g.last = nz(s->name);
      ++g.count;
    };
    for (sym* s = net->macros; s; s = s->next) {
      if (!s->rare().subnet) {
        if (lonesym(s))
          leaf(s->rare().def ? leafkind::UNEXPANDED : leafkind::UNRESOLVED, s, s->rare().file);
        continue;
      }
      if (isleaf(s->rare().subnet)) {
        leaf(leafkind::NETWORK, s, s->rare().subnet->filename);
        continue;
      }
      inner.push_back(s);
    }
    for (sym* s = net->syms; s; s = s->next)
      if (lonesym(s))
        leaf(s->rare().def ? leafkind::UNEXPANDED : leafkind::UNRESOLVED, s, s->rare().file);
    // The folded leaves first: a few nodes that sum up many instances.
    for (const leafgroup& g : groups) {
      const long child = id >= 0 ? node(grouplabel(g), groupstyle(g.kind)) : -1;
      if (child < 0) hidden_ += g.count, cut = true;
      edge(id, child);
    }
    for (sym* s : inner) {
      const long child = id >= 0
                             ? node(dotlabel(nz(s->name)) + "\\n" + dotlabel(nz(s->rare().type)) +
                                        "\\n" + dotlabel(nz(s->rare().subnet->filename)),
                                    "")
                             : -1;
      if (child < 0) ++hidden_, cut = true;
      edge(id, child);
      todo.emplace_back(s->rare().subnet, child);
    }
    if (cut && id >= 0) cutparents_.push_back(id);
  }

  static std::string grouplabel(const leafgroup& g) {
    // The instance lists are newest first: the names run in file order.
    std::string names = dotlabel(g.last);
    if (g.count > 1) names += ".." + dotlabel(g.first) + " x" + std::to_string(g.count);
    std::string label = names + "\\n" + dotlabel(g.type);
    if (g.kind == leafkind::NETWORK || !g.file.empty()) label += "\\n" + dotlabel(g.file);
    if (g.kind == leafkind::UNRESOLVED) label += "\\nunresolved";
    if (g.kind == leafkind::UNEXPANDED) label += "\\nnot expanded";
    return label;
  }

  static const char* groupstyle(leafkind kind) {
    switch (kind) {
      case leafkind::UNRESOLVED: return ", style=dashed, color=red";
      case leafkind::UNEXPANDED: return ", style=dashed, color=blue";
      case leafkind::NETWORK: break;
    }
    return "";
  }

  FILE* f_;
  long max_;
  long drawn_ = 0;
  long hidden_ = 0;               // instances below the cap, not drawn
  std::vector<long> cutparents_;  // drawn nodes some of whose children were not
};

// The cells of the design: one node per distinct netlist file (its name, the
// instances read from it, the symbols it holds), one for each type left
// unresolved or not expanded, and an edge from a file to each cell its
// instances use, labelled with their number. Nodes and edges in the order
// the tree walk first meets them.
void cellgraph(FILE* f, network* top) {
  struct cell {
    std::string label;
    leafkind kind = leafkind::NETWORK;
    long instances = 0;
    long symbols = 0;
  };
  std::vector<cell> cells;
  std::map<std::pair<leafkind, std::string>, std::size_t> cellof;
  std::vector<std::pair<std::size_t, std::size_t>> edgeorder;
  std::map<std::pair<std::size_t, std::size_t>, long> edges;
  auto cellat = [&](leafkind kind, const std::string& name) {
    auto [it, fresh] = cellof.emplace(std::make_pair(kind, name), cells.size());
    if (fresh) cells.push_back({.label = name, .kind = kind, .instances = 0, .symbols = 0});
    return it->second;
  };
  auto use = [&](std::size_t from, std::size_t to) {
    auto [it, fresh] = edges.emplace(std::make_pair(from, to), 0);
    if (fresh) edgeorder.push_back({from, to});
    ++it->second;
  };
  walknets(
      top,
      [&](network* n) {
        const std::size_t at = cellat(leafkind::NETWORK, nz(n->filename));
        cell& c = cells[at];
        if (c.instances++ == 0) {
          for (const sym* s = n->syms; s; s = s->next) ++c.symbols;
          for (const sym* s = n->macros; s; s = s->next) ++c.symbols;
        }
        auto lone = [&](const sym* s) {
          const leafkind kind = s->rare().def ? leafkind::UNEXPANDED : leafkind::UNRESOLVED;
          const char* what = s->rare().file ? s->rare().file : s->rare().type;
          const std::size_t to = cellat(kind, nz(what));
          ++cells[to].instances;
          use(at, to);
        };
        for (const sym* s = n->macros; s; s = s->next) {
          if (s->rare().subnet)
            use(at, cellat(leafkind::NETWORK, nz(s->rare().subnet->filename)));
          else if (lonesym(s))
            lone(s);
        }
        for (const sym* s = n->syms; s; s = s->next)
          if (lonesym(s)) lone(s);
      },
      [](network*) {});
  std::fputs("digraph cells {\n", f);
  std::fputs("  node [shape=box, fontsize=10];\n", f);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const cell& c = cells[i];
    std::string label = dotlabel(c.label);
    label +=
        c.instances == 1 ? "\\n1 instance" : "\\n" + std::to_string(c.instances) + " instances";
    const char* style = "";
    if (c.kind == leafkind::NETWORK) {
      label += "\\n" + std::to_string(c.symbols) + (c.symbols == 1 ? " symbol" : " symbols");
    } else if (c.kind == leafkind::UNRESOLVED) {
      label += "\\nunresolved";
      style = ", style=dashed, color=red";
    } else {
      label += "\\nnot expanded";
      style = ", style=dashed, color=blue";
    }
    std::fprintf(f, "  c%zu [label=\"%s\"%s];\n", i, label.c_str(), style);
  }
  for (const auto& [from, to] : edgeorder)
    std::fprintf(f, "  c%zu -> c%zu [label=\"%ld\"];\n", from, to, edges[{from, to}]);
  std::fputs("}\n", f);
}

}  // namespace

std::string dotlabel(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const unsigned char c = static_cast<unsigned char>(ch);
    const std::size_t n = c >= 0x80 ? utf8len(text.substr(i)) : 0;
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n - 1;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '&') {
      out += "&amp;";
    } else if (c >= 0x80) {
      // Graphviz reads labels as UTF-8; a byte that is none of it is written
      // as the Latin-1 character of its value.
      out += "&#" + std::to_string(c) + ";";
    } else if (c < 0x20 || c == 0x7f) {
      out += '?';
    } else {
      out += ch;
    }
  }
  return out;
}

int writedot(network* top, const char* name, bool instances, long maxnodes) {
  sidefile file(name, "DOT");
  if (!file.stream() || !top) return -1;
  bool tree = instances;
  if (!tree) {
    // Counted on a stream that keeps nothing, with the cap just above the
    // limit: the tree is drawn only when it stays small.
    FILE* none = std::fopen("/dev/null", "w");
    if (none) {
      dotgraph probe(none, DOT_TREEMAX + 1);
      probe.write(top);
      tree = probe.drawn() <= DOT_TREEMAX;
      std::fclose(none);
    }
  }
  if (tree)
    dotgraph(file.stream(), maxnodes).write(top);
  else
    cellgraph(file.stream(), top);
  return file.commit() ? 0 : -1;
}

}  // namespace torvask
