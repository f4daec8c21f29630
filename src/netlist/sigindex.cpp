// The name index of a network's signals, and the structure that places new
// signals in network.sigs. Two names are the same signal exactly when fstrcmp
// gives 0, which is when they are equal apart from ASCII letter case.
#include "netlist/sigindex.h"

#include <vector>

#include "netlist/sigorder.h"
#include "support/fold.h"
#include "support/namemap.h"

namespace torvask {

namespace {

struct signame {
  const char* operator()(const sig* s) const { return s->name; }
};

}  // namespace

struct sigindex {
  namemap<sig*, signame> byname;
  sigorder* order = nullptr;
};

namespace {

std::vector<sigindex*> all_indexes;

// The index of a network, made on first use. Signals already listed (a
// network filled without the index) are taken over in their list order; of
// names equal under fstrcmp the first listed is the one found.
sigindex* index_of(network* net) {
  if (net->sigidx) return net->sigidx;
  sigindex* ix = new sigindex;
  all_indexes.push_back(ix);
  net->sigidx = ix;
  ix->order = sigorder_make();
  for (sig* s = net->sigs; s; s = s->next) {
    if (s->name) ix->byname.emplace(s);
    sigorder_adopt(ix->order, s);
  }
  return ix;
}

}  // namespace

sig* sigindex_find(network* net, const char* name) { return sigindex_find(net, name, foldhash(name)); }

sig* sigindex_find(network* net, const char* name, std::uint32_t hash) {
  if (!net->sigidx && !net->sigs) return nullptr;
  return index_of(net)->byname.find(name, hash);
}

void sigindex_add(network* net, sig* s) { sigindex_add(net, s, s->name ? foldhash(s->name) : 0); }

void sigindex_add(network* net, sig* s, std::uint32_t hash) {
  sigindex* ix = index_of(net);
  if (!ix->order) {
    ix->order = sigorder_make();
    for (sig* t = net->sigs; t; t = t->next) sigorder_adopt(ix->order, t);
  }
  sigorder_insert(ix->order, &net->sigs, s);
  if (s->name) ix->byname.insert(s, hash);
}

void sigs_settle(network* net) {
  if (!net || !net->sigidx) return;
  sigorder_free(net->sigidx->order);
  net->sigidx->order = nullptr;
}

void reset_netlist() {
  for (sigindex* ix : all_indexes) {
    sigorder_free(ix->order);
    delete ix;
  }
  all_indexes.clear();
}

}  // namespace torvask
