#include "output/vlogwrite.h"

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "output/outbuf.h"
#include "output/sidefile.h"
#include "output/vlogname.h"
#include "output/writeutil.h"
#include "support/diag.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// The direction of a port of a black-box module.
enum class portdir { IN, OUT, INOUT };

const char* dirword(portdir d) {
  switch (d) {
    case portdir::IN: return "input";
    case portdir::OUT: return "output";
    case portdir::INOUT: break;
  }
  return "inout";
}

portdir pindir(char dir) {
  if (dir == 'I') return portdir::IN;
  if (dir == 'O') return portdir::OUT;
  return portdir::INOUT;
}

// Pin names compare as the netlist compares them: without regard to case.
std::string foldcase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The ports of one type: the library's first (as the library spells and
// directs them), then those that only PIN records name, in the order first
// met. A pin that the PIN records give two directions becomes inout.
struct moduleports {
  struct port {
    std::string name;
    portdir dir;
    bool fixed;  // from the library: the PIN records do not change it
  };
  std::vector<port> ports;
  std::unordered_map<std::string, std::size_t> byname;  // folded name: index

  const port* find(std::string_view name) const {
    auto it = byname.find(foldcase(name));
    return it == byname.end() ? nullptr : &ports[it->second];
  }
  void add(std::string_view name, portdir dir, bool fixed) {
    auto [it, made] = byname.emplace(foldcase(name), ports.size());
    if (made) {
      ports.push_back({std::string(name), dir, fixed});
      return;
    }
    port& p = ports[it->second];
    if (!p.fixed && p.dir != dir) p.dir = portdir::INOUT;
  }
};

// The type name the merged netlist writes for a symbol.
const char* writtentype(const sym* s) {
  if (primkind(s->prim) == KIND_MACRO) return s->rare().type ? s->rare().type : primname(s->prim);
  return primname(s->prim);
}

// Each name of a library pin list ("D -C CE"), without the '-' that marks an
// inverting pin.
template <class Each>
void libpins(const char* list, Each&& each) {
  if (!list) return;
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    std::string_view word = rest.substr(0, blank);
    if (!word.empty() && word[0] == '-') word.remove_prefix(1);
    if (!word.empty()) each(word);
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
}

// Prefix text then the name, as putname writes them.
std::string flatname(std::string_view prefix, const char* name) {
  name = nz(name);
  std::string out(prefix);
  if (!prefix.empty() && *name == '/') ++name;
  out += name;
  return out;
}

// A signal's name in the merged netlist: a bound signal stands for the one it
// is bound to.
std::string signame(pathscope& way, const sig* s, const char* netpfx) {
  if (s->boundto) s = s->boundto;
  return flatname(s->prefix ? way.text(s->prefix) : std::string_view(netpfx), s->name);
}

// The LOC parameter's value: the text after "LOC=" for a single location,
// else the whole field as the netlist writes it ("LOC<>T;LOC=LB").
std::string locvalue(const sym* s) {
  std::string field;
  if (primkind(s->prim) == KIND_MACRO) {
    field = nz(s->loc->text);
  } else {
    for (const loc* e = s->loc->locs; e; e = e->next) {
      if (!field.empty()) field += ';';
      field += e->prohibit ? "LOC<>" : "LOC=";
      field += nz(getlocstring(e));
    }
  }
  constexpr std::string_view one = "LOC=";
  if (field.starts_with(one) && field.find(';') == std::string::npos) field.erase(0, one.size());
  return field;
}

class vlogout {
 public:
  explicit vlogout(FILE* f) : ob_(f) {}
  ~vlogout() { ob_.drain(); }
  vlogout(const vlogout&) = delete;
  vlogout& operator=(const vlogout&) = delete;

  void write(network* top) {
    gathertypes(top);
    ob_.put("// Merged design written by ");
    ob_.put(pgm_name);
    ob_.put(" ");
    ob_.put(pgm_ver());
    ob_.put(" from ");
    ob_.put(nz(top->filename));
    ob_.put("\n");
    for (const auto& [type, mp] : types_) blackbox(type, mp);
    topmodule(top);
  }

 private:
  void put(const std::string& s) { ob_.put(s.data(), s.size()); }

  // Every type that a symbol of the merged netlist has, with its ports.
  void gathertypes(network* top) {
    walknets(
        top,
        [&](network* n) {
          for (const sym* s = n->syms; s; s = s->next) {
            auto [it, made] = types_.try_emplace(writtentype(s));
            moduleports& mp = it->second;
            if (made) {
              if (const prim* row = primrow(s->prim)) {
                libpins(row->inputs, [&](std::string_view p) { mp.add(p, portdir::IN, true); });
                libpins(row->outputs, [&](std::string_view p) { mp.add(p, portdir::OUT, true); });
              }
            }
            for (const pin* p = s->pins; p; p = p->next)
              if (p->sig) mp.add(nz(p->name), pindir(p->dir), false);
          }
        },
        [](network*) {});
  }

  void blackbox(const std::string& type, const moduleports& mp) {
    ob_.put("\n(* blackbox *)\nmodule ");
    put(vlogident(type));
    portlist(mp.ports.size(), [&](std::size_t i) { return vlogident(mp.ports[i].name); });
    for (const moduleports::port& p : mp.ports) {
      ob_.put("  ");
      ob_.put(dirword(p.dir));
      ob_.put(" ");
      put(vlogident(p.name));
      ob_.put(";\n");
    }
    ob_.put("endmodule\n");
  }

  // " (a, b, c);\n", or ";\n" without ports.
  template <class Name>
  void portlist(std::size_t n, Name&& name) {
    if (n == 0) return ob_.put(";\n");
    ob_.put(" (");
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) ob_.put(", ");
      put(name(i));
    }
    ob_.put(");\n");
  }

  void topmodule(network* top) {
    // The ports are the pads that the top-level netlist's own EXT records
    // declare, not the signals that binding made external from below.
    std::vector<const sig*> ports;
    for (const sig* s = top->sigs; s; s = s->next)
      if (s->ownext && !s->boundto && s->dir != 'U') ports.push_back(s);
    std::vector<std::string> names;
    {
      pathscope way(top);
      const char* pfx = netprefix(top);
      for (const sig* s : ports) names.push_back(signame(way, s, pfx));
    }
    ob_.put("\nmodule ");
    put(vlogident(vlogmodulename(top->filename)));
    portlist(names.size(), [&](std::size_t i) { return vlogident(names[i]); });
    std::unordered_set<std::string> declared;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (!declared.insert(names[i]).second) continue;
      const char dir = ports[i]->dir;
      ob_.put(dir == 'I' ? "  input " : dir == 'B' ? "  inout " : "  output ");
      put(vlogident(names[i]));
      ob_.put(";\n");
    }
    wires(top, declared);
    instances(top, declared);
    ob_.put("endmodule\n");
  }

  // Every signal of the merged netlist that is no port; a name that two
  // signals share (one that holds a '/' of its own) is one wire, as the
  // netlist read back makes them one signal.
  void wires(network* top, std::unordered_set<std::string>& declared) {
    walknets(
        top, [](network*) {},
        [&](network* n) {
          pathscope way(n);
          const char* pfx = netprefix(n);
          for (const sig* s = n->sigs; s; s = s->next) {
            if (s->boundto) continue;
            std::string name = signame(way, s, pfx);
            if (!declared.insert(name).second) continue;
            ob_.put("  wire ");
            put(vlogident(name));
            ob_.put(";\n");
          }
        });
  }

  // `used`: the names of the module's ports and wires.
  void instances(network* top, std::unordered_set<std::string>& used) {
    // Instances share one scope with the signals: a name that the netlist
    // gives two symbols, or a symbol and a signal, gets "_2", "_3" ... on the
    // symbol's later uses.
    walknets(
        top,
        [&](network* n) {
          pathscope way(n);
          const char* pfx = netprefix(n);
          for (const sym* s = n->syms; s; s = s->next) {
            std::string name = flatname(pfx, s->name);
            if (!used.insert(name).second) {
              for (long k = 2;; ++k) {
                std::string again = name + "_" + std::to_string(k);
                if (used.insert(again).second) {
                  name = again;
                  break;
                }
              }
            }
            instance(way, pfx, s, name);
          }
        },
        [](network*) {});
  }

  void instance(pathscope& way, const char* pfx, const sym* s, const std::string& name) {
    std::vector<std::pair<const char*, std::string>> attrs;
    if (s->loc) attrs.emplace_back("LOC", locvalue(s));
    if (s->init) attrs.emplace_back("INIT", s->init);
    if (s->rare().eqn) attrs.emplace_back("EQN", s->rare().eqn);
    if (!attrs.empty()) {
      ob_.put("  (* ");
      for (std::size_t i = 0; i < attrs.size(); ++i) {
        if (i > 0) ob_.put(", ");
        ob_.put(attrs[i].first);
        ob_.put(" = ");
        put(vlogstring(attrs[i].second));
      }
      ob_.put(" *)\n");
    }
    const char* type = writtentype(s);
    const moduleports& mp = types_.find(type)->second;
    ob_.put("  ");
    put(vlogident(type));
    ob_.put(" ");
    put(vlogident(name));
    ob_.put(" (");
    bool first = true;
    for (const pin* p = s->pins; p; p = p->next) {
      if (!p->sig) continue;
      const moduleports::port* port = mp.find(nz(p->name));
      ob_.put(first ? "." : ", .");
      first = false;
      put(vlogident(port ? port->name : std::string(nz(p->name))));
      ob_.put("(");
      put(vlogident(signame(way, p->sig, pfx)));
      ob_.put(")");
    }
    ob_.put(");\n");
  }

  outbuf ob_;
  std::map<std::string, moduleports> types_;  // in byte order of the names
};

}  // namespace

std::string vlogmodulename(const char* filename) {
  std::string_view name = nz(filename);
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

int writeverilog(network* top, const char* name) {
  sidefile file(name, "VLG");
  if (!file.stream() || !top) return -1;
  {
    vlogout out(file.stream());
    out.write(top);
  }
  return file.commit() ? 0 : -1;
}

}  // namespace torvask
