// HIERG records: one node of an earlier merge's hierarchy.
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// A required text field as a private copy, or null after the message given.
template <class M>
char* needfield(qelfile* fp, M missing) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    say(missing);
    return nullptr;
  }
  return stralloc(f);
}

}  // namespace

void rdhierg(qelfile* fp, network* net) {
  int id = 0;
  if (intfield(fp, &id) != 0 || id <= 0) {
    say(msgs::E28_HIERG_NOID);
    return;
  }
  char* type = needfield(fp, msgs::E28_HIERG_NOTYPE);
  if (!type) return;
  char* name = needfield(fp, msgs::E28_HIERG_NONAME);
  if (!name) return;
  char* filename = needfield(fp, msgs::E28_HIERG_NOFILE);
  if (!filename) return;
  int parentid = 0;
  if (intfield(fp, &parentid) != 0 || parentid < 0) {
    say(msgs::E28_HIERG_NOPARENT);
    return;
  }

  hierg* h = alocT<hierg>();
  h->id = id;
  h->type = type;
  h->name = name;
  h->filename = filename;
  h->parentid = parentid;

  char *pname, *value;
  int excl = 0;
  while (parmfield(fp, &pname, &value, &excl)) {
    if (fstrcmp(pname, "LOC") == 0 && value) {
      // A later LOC of the record replaces an earlier one.
      zebloc* z = mkzebloc();
      h->loc = z;
      setloctext(z, excl, value);
      loc* l = getclbloc(h->name, "HIERG", z, KIND_CLB);  // a block location, as of a CLB
      if (l)
        z->locs = l;
      else
        h->loc = nullptr;
    } else if (fstrcmp(pname, "LOC") == 0) {
      say(msgs::W29_HIERG_LOC, h->name, h->type);
    } else {
      say(msgs::W32_HIERG_UNKNOWN, pname);
    }
  }

  if (net->hiergtail)
    net->hiergtail->next = h;
  else
    net->hiergs = h;
  net->hiergtail = h;
}

}  // namespace torvask
