#include "merge/readfile.h"

#include "merge/hier.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"
#include "support/messages.h"

namespace torvask {

bool read_netlist_file(network* net, qelfile* fp, filelevel level) {
  // Nothing reads the list of signals while the file is read.
  sigs_defer(net);
  const int status = readnet(net, fp);
  if (level == filelevel::top) {
    qelshed(fp, true);
    sigs_settle(net, false);
  } else {
    sigs_settle(net);
  }
  movemac(net, MOVE_DEFINED);
  qelclose(fp);
  if (status == -1) say(msgs::E230_READ_FAILED, msg());
  return status != -1 && errcnt() == 0;
}

}  // namespace torvask
