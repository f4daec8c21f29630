// HIERG records: one node of an earlier merge's hierarchy.
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// A required text field as a private copy, or null after ERROR 28 with that text.
char* needfield(qelfile* fp, const char* text) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    plerror(text, 1, 28);
    return nullptr;
  }
  return stralloc(f);
}

}  // namespace

void rdhierg(qelfile* fp, network* net) {
  int id = 0;
  if (intfield(fp, &id) != 0 || id <= 0) {
    plerror("Missing id on HIERG record.\n\tHIERG record ignored.\n", 1, 28);
    return;
  }
  char* type = needfield(fp, "Missing type on HIERG record.\n\tHIERG record ignored.\n");
  if (!type) return;
  char* name = needfield(fp, "Missing name on HIERG record.\n\tHIERG record ignored.\n");
  if (!name) return;
  char* filename = needfield(fp, "Missing filename on HIERG record.\n\tHIERG record ignored.\n");
  if (!filename) return;
  int parentid = 0;
  if (intfield(fp, &parentid) != 0 || parentid < 0) {
    plerror("Missing parent id on HIERG record.\n\tHIERG record ignored.\n", 1, 28);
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
      fitmsg("LOC parameter will be ignored on HIERG '%s', type '%s'.\n", h->name, h->type);
      plerror(msg, 0, 29);
    } else {
      fitmsg("Unknown HIERG record parameter '%s' ignored.\n", pname);
      plerror(msg, 0, 32);
    }
  }

  if (net->hiergtail)
    net->hiergtail->next = h;
  else
    net->hiergs = h;
  net->hiergtail = h;
}

}  // namespace torvask
