#include "output/reportwalk.h"

#include <vector>

#include "netlist/netlist.h"
#include "netlist/prims.h"

namespace torvask::test {

namespace {

bool unresolvedsym(const sym* s) {
  return primkind(s->prim) == KIND_MACRO && !s->rare().subnet && !s->rare().def;
}

bool unexpandedsym(const sym* s) { return primkind(s->prim) == KIND_MACRO && s->rare().def; }

// The bound signals of one network, in list order.
void rptbinding(network* net, std::vector<const sig*>* out) {
  for (sig* s = net->sigs; s; s = s->next)
    if (s->boundto) out->push_back(s);
}

// The symbols of the `syms` lists that pass `keep`, a network's own before
// those of the networks below it.
template <class Keep>
void rptsymbols(network* net, std::vector<rptsym>* out, Keep keep) {
  walknets(
      net,
      [&](network* n) {
        for (sym* s = n->syms; s; s = s->next)
          if (keep(s)) out->push_back({s, n});
      },
      [](network*) {});
}

void rptcount(network* net, int* nprim, int* nunres) {
  // The networks below first, then each network's own symbols.
  walknets(
      net, [](network*) {},
      [&](network* n) {
        for (sym* s = n->syms; s; s = s->next) {
          if (unresolvedsym(s))
            ++*nunres;
          else
            ++*nprim;
        }
      });
}

}  // namespace

void rptwalk(network* top, reportdata* out) {
  out->clear();
  if (!top) return;
  // Two levels of bindings: the top network's, then those of the networks of
  // its symbols.
  rptbinding(top, &out->bound);
  for (sym* s = top->macros; s; s = s->next)
    if (s->rare().subnet) rptbinding(s->rare().subnet, &out->bound);
  rptsymbols(top, &out->unresolved, unresolvedsym);
  rptsymbols(top, &out->unexpanded, unexpandedsym);
  int nprim = 0;
  int nunres = 0;
  rptcount(top, &nprim, &nunres);
  out->nsyms = static_cast<long>(nprim) + nunres;
  out->top = top;
}

void gatherbywalk(network* top) {
  reportdata* data = rptgather();
  rptwalk(top, data);
  rptgathered(data, top);
}

}  // namespace torvask::test
