// Warnings about parameters written on symbols that are expanded into a
// lower-level netlist: they have nowhere to go in the merged netlist.
#include "merge/chkparms.h"

#include "netlist/netlist.h"
#include "support/diag.h"
#include "support/messages.h"

namespace torvask {

void chksymparms(network* net) {
  for (sym* s = net->macros; s; s = s->next) {
    if (!s->rare().subnet) continue;
    const char* name = s->name ? s->name : "";
    const struct {
      bool set;
      const char* parm;
    } flags[] = {
        {s->fast != 0, "FAST"},         {s->slow != 0, "SLOW"},
        {s->medfast != 0, "MEDFAST"},   {s->medslow != 0, "MEDSLOW"},
        {s->internal != 0, "INTERNAL"}, {s->dbl != 0, "DOUBLE"},
    };
    for (const auto& f : flags)
      if (f.set) say(msgs::W260_FLAG, f.parm, name);
    for (strnode* p = s->rare().parms; p; p = p->next)
      say(msgs::W260_USER, p->str ? p->str : "", name);
  }
}

}  // namespace torvask
