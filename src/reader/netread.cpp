// Netlist reader driver: the version record, the file-level record loop and the
// header records (PROG, PART, USER).
#include "reader/netread.h"

#include "netlist/netlist.h"
#include "reader/grammar.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

// Reads a netlist from its version record on: readnet checks the keyword and version, then leaves
// the remaining records to readgroup, passing the network in a recctx. PROG and USER records are
// appended through tail pointers and so keep file order, while addparm pushes at the head, leaving
// the newest first.
const int netvers[3] = {1, 2, 4};

namespace {

// 1 when the version is supported, else 0 after ERROR 13.
int chkvers(int version) {
  for (int v : netvers)
    if (v == version) return 1;
  say(msgs::E13_VERSION, version, netvers[0], netvers[1], netvers[2]);
  return 0;
}

}  // namespace

void addparm(strnode** list, const char* text) {
  if (!text || !*text) return;
  strnode* n = alocT<strnode>();
  n->str = stralloc(text);
  n->next = *list;
  *list = n;
}

void rdprog(qelfile* fp, network* net) {
  char* f = nextfield(fp);
  if (!f || !*f) return;
  // Dropped only while the list is empty; once another PROG record is kept, one with this name is
  // stored too.
  if (!net->progs && fstrcmp(f, pgm_name) == 0) {
    lastfield(fp);
    return;
  }
  prog* p = alocT<prog>();
  // Copied before lastfield runs, as a field's text is valid only until the next is read.
  p->name = stralloc(f);
  char* rest = lastfield(fp);
  p->text = rest && *rest ? stralloc(rest) : nullptr;
  if (net->progtail)
    net->progtail->next = p;
  else
    net->progs = p;
  net->progtail = p;
}

void rdpart(qelfile* fp, network* net) {
  char* f = nextfield(fp);
  if (!f || !*f) {
    say(msgs::E16_PART_EMPTY);
    return;
  }
  setpart(net, f);
}

void rduser(qelfile* fp, network* net) {
  char* rest = lastfield(fp);
  strnode* n = alocT<strnode>();
  // A record without text still adds a node, its str null.
  n->str = rest && *rest ? stralloc(rest) : nullptr;
  if (net->usertail)
    net->usertail->next = n;
  else
    net->users = n;
  net->usertail = n;
}

int readnet(network* net, qelfile* fp) {
  scanner_start(fp, net->filename);
  int version = 0;
  if (rectype(fp) != R_ZEBNET || intfield(fp, &version) != 0) {
    say(msgs::E12_NO_ZEBNET);
    return -1;
  }
  if (!chkvers(version)) return -1;
  net->version = version;

  recctx c{fp, net, nullptr, nullptr};
  // This 1 takes precedence over the -1 for counted errors.
  if (!readgroup<place::file>(c)) return 1;  // no EOF record: ERROR 9
  return errcnt() > 0 ? -1 : 0;
}

}  // namespace torvask
