// Keeps one hash set of case-folded names per power list, so that adding a
// name costs O(1) however long the list grows.
#include "netlist/pwrindex.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/fold.h"

namespace torvask {

namespace {

struct pwrlist {
  std::unordered_set<std::string> names;
  pwr* head = nullptr;
  pwr* tail = nullptr;
};

}  // namespace

struct pwrindex {
  pwrlist lists[2];  // by polarity: ground, power
};

namespace {

std::vector<pwrindex*> all_indexes;

// Takes over a list that was filled or changed outside this index.
void resync(pwrlist& l, pwr* head) {
  l.names.clear();
  l.head = head;
  l.tail = nullptr;
  for (pwr* p = head; p; p = p->next) {
    if (p->name) l.names.insert(foldkey(p->name));
    l.tail = p;
  }
}

}  // namespace

void pwrlist_add(network* net, int polarity, const char* name) {
  if (!net->pwridx) {
    net->pwridx = new pwrindex;
    all_indexes.push_back(net->pwridx);
  }
  pwr** list = polarity ? &net->vdd : &net->gnd;
  pwrlist& l = net->pwridx->lists[polarity ? PWR_POWER : PWR_GROUND];
  if (l.head != *list || (l.tail && l.tail->next)) resync(l, *list);
  if (!l.names.insert(foldkey(name)).second) return;
  pwr* p = alocT<pwr>();
  p->name = stralloc(name);
  if (l.tail)
    l.tail->next = p;
  else
    *list = l.head = p;
  l.tail = p;
}

void reset_pwrindex() {
  for (pwrindex* ix : all_indexes) delete ix;
  all_indexes.clear();
}

}  // namespace torvask
