#include "output/jsonsum.h"

#include <cstdio>

#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/prims.h"
#include "output/report.h"
#include "output/sidefile.h"
#include "output/utf8.h"
#include "support/diag.h"
#include "support/runlog.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Tracks commas for the top-level object only. Each array's caller holds its own first-item flag
// and passes it to item and then to endarray; braces and keys inside an item are written raw by
// the caller.
class jsonout {
 public:
  explicit jsonout(FILE* f) : f_(f) {}
  void raw(const char* s) { std::fputs(s, f_); }
  void str(std::string_view s) { std::fputs(jsonstring(s).c_str(), f_); }
  // A null pointer gives the bare word null, an empty string gives "". The test must come first,
  // because a string_view cannot be built from a null pointer.
  void strornull(const char* s) {
    if (s)
      str(s);
    else
      raw("null");
  }
  void num(long long v) { std::fprintf(f_, "%lld", v); }
  // "key": at the top level of the object (every key but the first after a comma).
  void key(const char* k) {
    raw(first_ ? "\n  " : ",\n  ");
    first_ = false;
    str(k);
    raw(": ");
  }
  // Array items, one a line.
  void item(bool& firstitem) {
    raw(firstitem ? "\n    " : ",\n    ");
    firstitem = false;
  }
  // An array without items closes on the same line as [], otherwise the bracket gets its own line.
  void endarray(bool firstitem) { raw(firstitem ? "]" : "\n  ]"); }

 private:
  FILE* f_;
  bool first_ = true;
};

// Where an entry stands in the instance tree: the index of its instance's
// entry in files_read. Each instance's netlist is read once, so that every
// entry names only its own instance and the index of the one above it, and
// the summary of a design N levels deep grows with N, not with N squared.
class readindex {
 public:
  readindex() {
    const std::vector<loggedfile>& files = runlog_files();
    index_.assign(files.size(), NONE);
    long long n = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].opened) index_[i] = n++;
  }
  // The files_read index of a place (see runlog_place); -1 for none.
  long long of(std::size_t where) const { return where < index_.size() ? index_[where] : NONE; }

 private:
  static constexpr long long NONE = -1;
  std::vector<long long> index_;
};

void indexornull(jsonout& out, long long index) {
  if (index < 0)
    out.raw("null");
  else
    out.num(index);
}

// The symbols left unresolved or unexpanded in the report's walk: each
// network's own symbols, then the networks below.
void symbols(jsonout& out, network* top, bool unresolved, const readindex& read) {
  if (!top) return out.raw("null");
  bool firstitem = true;
  out.raw("[");
  walknets(
      top,
      [&](network* n) {
        const long long parent = read.of(runlog_place(n));
        for (sym* s = n->syms; s; s = s->next) {
          if (!lonesym(s)) continue;
          if (unresolved ? s->rare().def != nullptr : s->rare().def == nullptr) continue;
          out.item(firstitem);
          out.raw("{\"name\": ");
          out.str(nz(s->name));
          out.raw(", \"parent\": ");
          indexornull(out, parent);
          out.raw(", \"type\": ");
          out.str(nz(s->rare().type));
          out.raw(", \"file\": ");
          out.str(nz(n->filename));
          out.raw("}");
        }
      },
      [](network*) {});
  out.endarray(firstitem);
}

void bindings(jsonout& out, network* top) {
  if (!top) return out.raw("null");
  bool firstitem = true;
  out.raw("[");
  auto list = [&](network* net) {
    for (sig* s = net->sigs; s; s = s->next) {
      if (!s->boundto) continue;
      out.item(firstitem);
      out.raw("{\"signal\": ");
      out.str(prefixstr(s->prefix) + nz(s->name));
      out.raw(", \"bound_to\": ");
      out.str(prefixstr(s->boundto->prefix) + nz(s->boundto->name));
      out.raw("}");
    }
  };
  // The report's two levels: the top and the networks of its instances.
  list(top);
  for (sym* s = top->macros; s; s = s->next)
    if (s->rare().subnet) list(s->rare().subnet);
  out.endarray(firstitem);
}

void files(jsonout& out, bool opened, const readindex& read) {
  bool firstitem = true;
  out.raw("[");
  const std::vector<loggedfile>& all = runlog_files();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].opened != opened) continue;
    out.item(firstitem);
    out.raw("{\"file\": ");
    out.str(all[i].file);
    out.raw(", \"name\": ");
    out.str(runlog_name(i));
    out.raw(", \"parent\": ");
    indexornull(out, read.of(runlog_up(i)));
    out.raw("}");
  }
  out.endarray(firstitem);
}

void messages(jsonout& out, const readindex& read) {
  bool firstitem = true;
  out.raw("[");
  for (const loggedmsg& m : runlog_messages()) {
    out.item(firstitem);
    out.raw("{\"number\": ");
    out.num(m.number);
    out.raw(", \"kind\": ");
    out.str(msgkindword(m.kind));
    out.raw(", \"file\": ");
    out.strornull(m.file.empty() ? nullptr : m.file.c_str());
    if (m.line > 0) {
      out.raw(", \"line\": ");
      out.num(m.line);
    }
    out.raw(", \"instance\": ");
    indexornull(out, read.of(m.where));
    // The line feed that ends the message is left out.
    std::string_view text = m.text;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    out.raw(", \"text\": ");
    out.str(text);
    out.raw("}");
  }
  out.endarray(firstitem);
}

}  // namespace

std::string jsonstring(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and miss
    // the test for 0x80 and above.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char esc[8];
    if (c >= 0x80) {
      const std::size_t n = utf8len(text.substr(i));
      if (n > 0) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
  return out;
}

int writejson(const char* name, const runsummary& sum) {
  sidefile file(name, "SUM");
  if (!file.stream()) return -1;
  jsonout out(file.stream());
  out.raw("{");
  out.key("program");
  out.str(pgm_name);
  out.key("version");
  out.str(pgm_ver());
  out.key("arguments");
  out.raw("[");
  if (sum.arguments) {
    bool firstarg = true;
    for (const std::string& a : *sum.arguments) {
      out.raw(firstarg ? "" : ", ");
      firstarg = false;
      out.str(a);
    }
  }
  out.raw("]");
  out.key("exit_code");
  out.num(sum.exit_code);
  out.key("input");
  out.strornull(sum.opts ? sum.opts->infile : nullptr);
  out.key("output");
  // With -f the netlist goes to standard output: there is no output file,
  // whatever name the command line holds besides the input's.
  const bool tostdout = sum.tostdout || (sum.opts && sum.opts->tostdout);
  out.strornull(sum.opts && !tostdout ? sum.opts->outfile : nullptr);
  out.key("report");
  out.strornull(sum.report);
  const readindex read;
  out.key("files_read");
  files(out, true, read);
  out.key("missing_files");
  files(out, false, read);
  out.key("bindings");
  bindings(out, sum.bound ? sum.top : nullptr);
  out.key("unresolved");
  symbols(out, sum.expanded ? sum.top : nullptr, true, read);
  out.key("unexpanded");
  symbols(out, sum.expanded ? sum.top : nullptr, false, read);
  out.key("counts");
  if (sum.signals >= 0 && sum.top) {
    // The report's own counts: gathered while the netlist was written.
    const reportdata& counted = reportlists(sum.top);
    const long nprim = counted.nprim();
    const long nunres = counted.nunres();
    out.raw("{\"signals\": ");
    out.num(sum.signals);
    out.raw(", \"primitive_symbols\": ");
    out.num(nprim);
    out.raw(", \"unresolved_symbols\": ");
    out.num(nunres);
    out.raw("}");
  } else {
    out.raw("null");
  }
  out.key("messages");
  messages(out, read);
  out.raw("\n}\n");
  return file.commit() ? 0 : -1;
}

}  // namespace torvask
