// Warnings about parameters written on symbols that are expanded into a
// lower-level netlist: they have nowhere to go in the merged netlist.
#include "merge/chkparms.h"

#include <cstdio>

#include "netlist/netlist.h"
#include "support/diag.h"

namespace torvask {

void pflerror(const char* text) {
  if (rptfp && rptfp != stderr) std::fprintf(rptfp, "Warning 260: %s", text);
  std::printf("Warning 260: %s", text);
}

void chksymparms(network* net) {
  static const char* const flagtext = "Parameter '%s' on non-primitive symbol %s ignored.\n";
  for (sym* s = net->macros; s; s = s->next) {
    if (!s->subnet) continue;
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
      if (f.set) pflerror(fitmsg(flagtext, f.parm, name));
    for (strnode* p = s->parms; p; p = p->next)
      pflerror(fitmsg("User parameter '%s' on non-primitive symbol %s ignored.\n",
                      p->str ? p->str : "", name));
  }
}

}  // namespace torvask
