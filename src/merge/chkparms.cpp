// Warnings about parameters written on symbols that are expanded into a
// lower-level netlist: they have nowhere to go in the merged netlist.
#include "merge/chkparms.h"

#include "netlist/instpath.h"
#include "netlist/netlist.h"
#include "support/diag.h"
#include "support/messages.h"

namespace torvask {

void chksymparms(network* net) {
  for (sym* s = net->macros; s; s = s->next) {
    if (!s->rare().subnet) continue;
    const char* name = s->name ? s->name : "";
    const msgabout about = aboutinstance(s->rare().subnet);
    if (const char* speed = speedname(s->speed)) say(msgs::W260_FLAG, speed, name);
    if (s->internal) say(msgs::W260_FLAG, "INTERNAL", name);
    if (s->dbl) say(msgs::W260_FLAG, "DOUBLE", name);
    for (strnode* p = s->rare().parms; p; p = p->next)
      say(msgs::W260_USER, p->str ? p->str : "", name);
  }
}

}  // namespace torvask
