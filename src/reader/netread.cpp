// Netlist reader driver: the version record, the file-level record loop and the
// header records (PROG, PART, USER).
#include "reader/netread.h"

#include "netlist/netlist.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/xstr.h"

namespace torvask {

const int netvers[3] = {1, 2, 4};

namespace {

// 1 when the version is supported, else 0 after ERROR 13.
int chkvers(int version) {
  for (int v : netvers)
    if (v == version) return 1;
  fitmsg("Unsupported QEL netlist version '%d'.\n\tSupported versions are: %d,%d,%d\n", version,
         netvers[0], netvers[1], netvers[2]);
  plerror(msg, 1, 13);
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
  if (!net->progs && fstrcmp(f, pgm_name) == 0) {
    lastfield(fp);
    return;
  }
  prog* p = alocT<prog>();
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
    plerror("Invalid part record, missing part type.\n", 1, 16);
    return;
  }
  setpart(net, f);
}

void rduser(qelfile* fp, network* net) {
  char* rest = lastfield(fp);
  strnode* n = alocT<strnode>();
  n->str = rest && *rest ? stralloc(rest) : nullptr;
  if (net->usertail)
    net->usertail->next = n;
  else
    net->users = n;
  net->usertail = n;
}

int readnet(network* net, qelfile* fp) {
  scanner_start(fp);
  int version = 0;
  if (rectype(fp) != R_ZEBNET || intfield(fp, &version) != 0) {
    fitmsg("Invalid ZEB netlist file.  Invalid or missing ZEBNET record.\n");
    plerror(msg, 1, 12);
    return -1;
  }
  if (!chkvers(version)) return -1;
  net->version = version;

  for (;;) {
    if (nextrec(fp) == -1) {
      plerror("Premature End-of-file. No EOF record found.\n", 1, 9);
      return 1;
    }
    chkbreak();
    switch (rectype(fp)) {
      case R_UNKNOWN:
        break;
      case R_ZEBNET:
        plerror("Unexpected ZEBNET record.\n", 1, 2);
        lastfield(fp);
        break;
      case R_PROG:
        rdprog(fp, net);
        break;
      case R_PART:
        rdpart(fp, net);
        break;
      case R_SYM:
        rdsym(fp, net);
        break;
      case R_PIN:
      case R_SETUP:
      case R_PULSE:
      case R_CFG:
      case R_END:
      case R_MODEL:
      case R_ENDMOD:
        plerror("Symbol sub-record outside of symbol group.\n\tRecord ignored.\n", 1, 4);
        lastfield(fp);
        break;
      case R_SIG:
        rdsig(fp, net);
        break;
      case R_PWR:
        rdpwr(fp, net);
        break;
      case R_EXT:
        rdext(fp, net);
        break;
      case R_USER:
        rduser(fp, net);
        break;
      case R_EOF:
        return errcnt > 0 ? -1 : 0;
      case R_HIER:
        lastfield(fp);
        break;
      case R_BUS:
        rdbus(fp, net);
        break;
      case R_HIERG:
        rdhierg(fp, net);
        break;
      default:
        break;
    }
  }
}

}  // namespace torvask
