// Keeps one hash of case-folded names per power list, so that adding a name
// (and finding whether it is listed already) costs O(1) however long the list
// grows.
#include "netlist/pwrindex.h"

#include <vector>

#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/fold.h"
#include "support/namemap.h"
#include "support/xstr.h"

namespace torvask {

namespace {

struct pwrname {
  const char* operator()(const pwr* p) const { return p->name; }
};

struct pwrlist {
  namemap<pwr*, pwrname> names;  // of equal names, the first in the list
  pwr* head = nullptr;
  pwr* tail = nullptr;
};

}  // namespace

struct pwrindex {
  pwrlist lists[2];  // by polarity: ground, power
};

namespace {

// The indexes of a run's networks; the networks point to them, and the run's
// end gives them back.
struct pwrindexstate {
  static constexpr stateslot slot = stateslot::pwrindex;
  std::vector<pwrindex*> all_indexes;

  pwrindexstate() = default;
  pwrindexstate(const pwrindexstate&) = delete;
  pwrindexstate& operator=(const pwrindexstate&) = delete;
  ~pwrindexstate() { release(); }

  void release() {
    for (pwrindex* ix : all_indexes) delete ix;
    all_indexes.clear();
  }
};

// Takes over a list that was filled or changed outside this index.
void resync(pwrlist& l, pwr* head) {
  l.names.clear();
  l.head = head;
  l.tail = nullptr;
  for (pwr* p = head; p; p = p->next) {
    if (p->name) l.names.emplace(p);
    l.tail = p;
  }
}

// The index of one list of the network, in step with the list.
pwrlist& list_of(network* net, int polarity) {
  if (!net->pwridx) {
    net->pwridx = new pwrindex;
    state<pwrindexstate>().all_indexes.push_back(net->pwridx);
  }
  pwr* head = polarity ? net->vdd : net->gnd;
  pwrlist& l = net->pwridx->lists[polarity ? PWR_POWER : PWR_GROUND];
  if (l.head != head || (l.tail && l.tail->next)) resync(l, head);
  return l;
}

}  // namespace

void pwrlist_add(network* net, int polarity, const char* name) {
  pwrlist& l = list_of(net, polarity);
  const std::uint32_t hash = foldhash(name);
  if (l.names.find(name, hash)) return;
  pwr* p = alocT<pwr>();
  p->name = stralloc(name);
  if (l.tail)
    l.tail->next = p;
  else
    (polarity ? net->vdd : net->gnd) = l.head = p;
  l.tail = p;
  l.names.insert(p, hash);
}

}  // namespace torvask
