#include "output/vlogwrite.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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
  std::unordered_map<const char*, std::size_t> bytext;  // pin name text: index

  // The port's name as the module declares it, for a pin name of a PIN
  // record of this type (every pin of the type was added). Pin names are
  // shared texts (pinname), so the answer is kept by the text's address.
  std::string_view spelling(const char* pinname) {
    auto known = bytext.find(pinname);
    if (known != bytext.end()) return ports[known->second].name;
    auto it = byname.find(foldcase(nz(pinname)));
    if (it == byname.end()) return nz(pinname);
    bytext.emplace(pinname, it->second);
    return ports[it->second].name;
  }
  void add(std::string_view name, portdir dir, bool fixed) {
    auto [it, made] = byname.emplace(foldcase(name), ports.size());
    if (made) {
      ports.push_back({std::string(name), dir, fixed});
      return;
    }
    merge(it->second, dir);
  }
  // A pin of a PIN record, found by its text where it was met before.
  void addpin(const char* pinname, portdir dir) {
    auto known = bytext.find(pinname);
    if (known != bytext.end()) return merge(known->second, dir);
    add(nz(pinname), dir, false);
    bytext.emplace(pinname, byname.find(foldcase(nz(pinname)))->second);
  }

 private:
  void merge(std::size_t index, portdir dir) {
    port& p = ports[index];
    if (!p.fixed && p.dir != dir) p.dir = portdir::INOUT;
  }
};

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

// Prefix text then the name, as putname writes them, appended to `out`.
void appendflat(std::string& out, std::string_view prefix, const char* name) {
  out.append(prefix);
  out.append(afterprefix(prefix, name));
}

// A signal's name in the merged netlist, appended to `out`: a bound signal
// stands for the one it is bound to.
void appendsig(std::string& out, pathscope& way, const sig* s, const char* netpfx) {
  if (s->boundto) s = s->boundto;
  appendflat(out, s->prefix ? way.text(s->prefix) : std::string_view(netpfx), s->name);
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

// The names declared in the module so far. The texts are kept in large
// blocks of their own, so that the set holds views and a name costs one
// hash and no allocation of its own.
class nameset {
 public:
  void reserve(std::size_t n) { set_.reserve(n); }
  // Whether `name` was new; it is kept from now on.
  bool insert(std::string_view name) {
    std::string_view kept = keep(name);
    if (set_.insert(kept).second) return true;
    unkeep(kept);
    return false;
  }

 private:
  static constexpr std::size_t BLOCK = std::size_t{1} << 20;
  std::string_view keep(std::string_view name) {
    if (cap_ - used_ < name.size()) {
      cap_ = name.size() > BLOCK ? name.size() : BLOCK;
      blocks_.push_back(std::make_unique<char[]>(cap_));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    used_ += name.size();
    return {at, name.size()};
  }
  // Gives back the text that the last keep took.
  void unkeep(std::string_view kept) { used_ -= kept.size(); }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t cap_ = 0;   // size of the last block
  std::size_t used_ = 0;  // bytes taken of it
  std::unordered_set<std::string_view> set_;
};

class vlogout {
 public:
  explicit vlogout(FILE* f) : ob_(f) {}
  ~vlogout() { ob_.drain(); }
  vlogout(const vlogout&) = delete;
  vlogout& operator=(const vlogout&) = delete;

  void write(network* top) {
    // One way down the tree for all the walks below, which each network's
    // scope then moves in constant time, as the netlist writer's do.
    pathscope way(top);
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

  moduleports& typeports(const char* type) {
    auto it = types_.find(std::string_view(type));
    if (it == types_.end()) it = types_.emplace(type, moduleports{}).first;
    return it->second;
  }

  // Every type that a symbol of the merged netlist has, with its ports; and
  // how many names the module may declare.
  void gathertypes(network* top) {
    walknets(
        top,
        [&](network* n) {
          for (const sym* s = n->syms; s; s = s->next) {
            ++names_;
            const bool made = types_.find(std::string_view(symtypename(s))) == types_.end();
            moduleports& mp = typeports(symtypename(s));
            if (made) {
              if (const prim* row = primrow(s->prim)) {
                libpins(row->inputs, [&](std::string_view p) { mp.add(p, portdir::IN, true); });
                libpins(row->outputs, [&](std::string_view p) { mp.add(p, portdir::OUT, true); });
              }
            }
            for (const pin* p = s->pins; p; p = p->next)
              if (p->sig) mp.addpin(p->name, pindir(p->dir));
          }
          for (const sig* s = n->sigs; s; s = s->next) names_ += s->boundto ? 0 : 1;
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
    std::vector<std::string> names(ports.size());
    {
      pathscope way(top);
      const char* pfx = netprefix(top);
      for (std::size_t i = 0; i < ports.size(); ++i) appendsig(names[i], way, ports[i], pfx);
    }
    ob_.put("\nmodule ");
    put(vlogident(vlogmodulename(top->filename)));
    portlist(names.size(), [&](std::size_t i) { return vlogident(names[i]); });
    nameset declared;
    declared.reserve(names_);
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (!declared.insert(names[i])) continue;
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
  void wires(network* top, nameset& declared) {
    walknets(
        top, [](network*) {},
        [&](network* n) {
          pathscope way(n);
          const char* pfx = netprefix(n);
          for (const sig* s = n->sigs; s; s = s->next) {
            if (s->boundto) continue;
            name_.clear();
            appendsig(name_, way, s, pfx);
            if (!declared.insert(name_)) continue;
            line_ = "  wire ";
            appendident(line_, name_);
            line_ += ";\n";
            put(line_);
          }
        });
  }

  // `used`: the names of the module's ports and wires.
  void instances(network* top, nameset& used) {
    // Instances share one scope with the signals: a name that the netlist
    // gives two symbols, or a symbol and a signal, gets "_2", "_3" ... on the
    // symbol's later uses.
    walknets(
        top,
        [&](network* n) {
          pathscope way(n);
          const char* pfx = netprefix(n);
          for (const sym* s = n->syms; s; s = s->next) {
            name_.clear();
            appendflat(name_, pfx, s->name);
            if (!used.insert(name_)) {
              const std::size_t len = name_.size();
              for (long k = 2;; ++k) {
                name_.resize(len);
                name_ += '_';
                name_ += std::to_string(k);
                if (used.insert(name_)) break;
              }
            }
            instance(way, pfx, s);
          }
        },
        [](network*) {});
  }

  // The instance of `s`, named name_.
  void instance(pathscope& way, const char* pfx, const sym* s) {
    line_.clear();
    const char* sep = "  (* ";
    auto attr = [&](const char* key, std::string_view value) {
      line_ += sep;
      sep = ", ";
      line_ += key;
      line_ += " = ";
      line_ += vlogstring(value);
    };
    if (s->loc) attr("LOC", locvalue(s));
    if (s->init) attr("INIT", s->init);
    if (s->rare().eqn) attr("EQN", s->rare().eqn);
    if (!line_.empty()) line_ += " *)\n";
    const char* type = symtypename(s);
    moduleports& mp = typeports(type);
    line_ += "  ";
    appendident(line_, type);
    line_ += ' ';
    appendident(line_, name_);
    line_ += " (";
    bool first = true;
    for (const pin* p = s->pins; p; p = p->next) {
      if (!p->sig) continue;
      line_ += first ? "." : ", .";
      first = false;
      appendident(line_, mp.spelling(p->name));
      line_ += '(';
      sigtext_.clear();
      appendsig(sigtext_, way, p->sig, pfx);
      appendident(line_, sigtext_);
      line_ += ')';
    }
    line_ += ");\n";
    put(line_);
  }

  outbuf ob_;
  std::map<std::string, moduleports, std::less<>> types_;  // in byte order of the names
  std::size_t names_ = 0;              // symbols and unbound signals of the design
  std::string name_, sigtext_, line_;  // reused for every name and line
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
