// Hash of the case-folded signal names of a network, chained through
// sig.hashnext. Two names are the same signal exactly when fstrcmp gives 0,
// which is when they are equal apart from ASCII letter case.
#include "netlist/sigindex.h"

#include <cstdint>
#include <vector>

#include "netlist/sigorder.h"
#include "support/fold.h"

namespace torvask {

struct sigindex {
  std::vector<sig*> buckets;  // size is a power of two
  std::size_t count = 0;
  sigorder* order = nullptr;
};

namespace {

std::vector<sigindex*> all_indexes;

// The high bits mixed in, since a bucket is picked by the low ones.
std::uint64_t fold_hash(const char* name) {
  const std::uint64_t h = FoldHash{}(name);
  return h ^ (h >> 29);
}

void hash_insert(sigindex* ix, sig* s) {
  std::size_t slot = fold_hash(s->name) & (ix->buckets.size() - 1);
  s->hashnext = ix->buckets[slot];
  ix->buckets[slot] = s;
}

void grow(sigindex* ix) {
  std::vector<sig*> old;
  old.swap(ix->buckets);
  ix->buckets.assign(old.empty() ? 64 : old.size() * 2, nullptr);
  for (sig* head : old) {
    while (head) {
      sig* next = head->hashnext;
      hash_insert(ix, head);
      head = next;
    }
  }
}

void enter(sigindex* ix, sig* s) {
  if (ix->count + 1 > ix->buckets.size()) grow(ix);
  hash_insert(ix, s);
  ++ix->count;
}

// The index of a network, made on first use. Signals already listed (a
// network filled without the index) are taken over in their list order.
sigindex* index_of(network* net) {
  if (net->sigidx) return net->sigidx;
  sigindex* ix = new sigindex;
  all_indexes.push_back(ix);
  net->sigidx = ix;
  ix->order = sigorder_make();
  for (sig* s = net->sigs; s; s = s->next) {
    if (s->name) enter(ix, s);
    sigorder_adopt(ix->order, s);
  }
  return ix;
}

}  // namespace

sig* sigindex_find(network* net, const char* name) {
  if (!net->sigidx && !net->sigs) return nullptr;
  sigindex* ix = index_of(net);
  if (ix->buckets.empty()) return nullptr;
  std::size_t slot = fold_hash(name) & (ix->buckets.size() - 1);
  for (sig* s = ix->buckets[slot]; s; s = s->hashnext)
    if (FoldEq{}(s->name, name)) return s;
  return nullptr;
}

void sigindex_add(network* net, sig* s) {
  sigindex* ix = index_of(net);
  if (!ix->order) {
    ix->order = sigorder_make();
    for (sig* t = net->sigs; t; t = t->next) sigorder_adopt(ix->order, t);
  }
  sigorder_insert(ix->order, &net->sigs, s);
  if (s->name) enter(ix, s);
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
