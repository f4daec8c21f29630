// Finding and reading the lower-level netlists of non-primitive symbols,
// depth first, one network per symbol instance.
#include "merge/subnet.h"

#include <vector>

#include "merge/binding.h"
#include "merge/cellcopies.h"
#include "merge/filesearch.h"
#include "merge/hier.h"
#include "merge/readfile.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/symtbl.h"
#include "reader/keptfiles.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/namemap.h"
#include "support/readlist.h"
#include "support/runlog.h"
#include "support/xstr.h"

namespace torvask {

namespace {

int openwith(qelfile* (*open)(const char*), network* net, const char* path, qelfile** fp,
             options* opts) {
  const bool abbrev = opts && opts->abbrev;
  qelfile* f = path ? open(path) : nullptr;
  if (f) {
    if (!abbrev || symintable(path) != 1) rptfiles(path);
    net->filename = stralloc(path);
    *fp = f;
    return 0;
  }
  *fp = nullptr;
  const char* shown = path ? path : "";
  if (!abbrev || symintable(shown) == 0) {
    say(msgs::E220_CANT_OPEN, shown);
  }
  return -1;
}

// Lower-level files are kept for the run: a cell used by many instances is
// read from disk once, and each instance scans the kept bytes.
int opensubnet(network* net, const char* path, qelfile** fp, options* opts) {
  return openwith(qelopenkept, net, path, fp, opts);
}

// Frees the kept files once the expansion ends, however it ends.
struct keptfor_expansion {
  ~keptfor_expansion() { dropkept(); }
};

}  // namespace

int opennet(network* net, const char* path, qelfile** fp, options* opts) {
  return openwith(qelopen, net, path, fp, opts);
}

void mksubfname(options* opts, sym* s, char** name, char** dir) {
  const char* given = s->rare().file ? s->rare().file : s->rare().type;
  // A symbol typed MACRO without a FILE parameter names no file at all.
  *name = given ? getfilenm(opts, given, dir, 0) : nullptr;
}

namespace {

void recursionerr(const char* name) {
  say(msgs::E221_RECURSIVE, name);
  say(msgs::E221_RECURSIVE_END);
}

// The file names of the networks on the way from the top down to the network
// being expanded, so that the recursion check costs the same at every depth.
class filesonway {
 public:
  explicit filesonway(network* net) {
    for (network* n = net; n; n = n->parent) enter(n);
  }
  void enter(const network* n) {
    if (n->filename) names_.insert(n);
  }
  void leave(const network* n) {
    if (n->filename) names_.erase(n);
  }
  bool has(const char* name) const { return name && names_.find(name); }

 private:
  struct filename {
    const char* operator()(const network* n) const { return n->filename; }
  };
  // Equal under fstrcmp: the same name apart from letter case. A name may be
  // held more than once; each network on the way has its own entry.
  namemap<const network*, filename> names_;
};

}  // namespace

int readsub(options* opts, network* net, char* dir) {
  // The way down is kept on the heap: one level per network being expanded,
  // with the directory remembered for it and the symbol being expanded.
  struct level {
    network* net;
    char* dir;
    sym* cur;  // null before the first symbol
  };
  keptfor_expansion kept;
  cellcopies cells;
  std::vector<level> way;
  way.push_back({net, dir, nullptr});
  filesonway onway(net);
  while (!way.empty()) {
    level& at = way.back();
    sym* s = at.cur ? at.cur->next : at.net->macros;
    if (!s) {
      if (way.size() > 1) onway.leave(at.net);
      way.pop_back();
      continue;
    }
    at.cur = s;
    network* up = at.net;
    // Every symbol starts from this level's directory, also after a sibling
    // whose file could not be opened.
    char* slot = at.dir;
    chkbreak();

    network* sub = nullptr;
    initnetwork(&sub);

    char* name = nullptr;
    mksubfname(opts, s, &name, &slot);
    if (onway.has(name)) {
      recursionerr(name);
      return -1;
    }

    qelfile* fp = nullptr;
    opensubnet(sub, name, &fp, opts);
    runlog_subfile(sub, up, s->name, name, fp != nullptr);
    if (!fp) continue;  // the symbol stays unexpanded

    if (!cells.replay(sub, fp)) {
      cellcopies::watch w;
      cells.before(fp, w);
      if (!read_netlist_file(sub, fp, filelevel::lower)) {
        cells.after(w, nullptr);
        return -1;
      }
      cells.after(w, sub);
    }

    s->setrare().subnet = sub;
    sub->parent = up;
    sub->parentsym = s;

    // The symbol's network is read to the bottom before the next symbol.
    onway.enter(sub);
    way.push_back({sub, slot, nullptr});
  }
  cells.finish();
  return 0;
}

}  // namespace torvask
