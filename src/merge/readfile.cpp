#include "merge/readfile.h"

#include "merge/hier.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"
#include "support/messages.h"

namespace torvask {

namespace {
// Below this a thread's start costs more than placing the signals.
constexpr std::size_t PLACE_BESIDE_BYTES = 64 * 1024;
}  // namespace

bool read_netlist_file(network* net, qelfile* fp, filelevel level) {
  // Nothing reads the list of signals while the file is read.
  sigs_defer(net);
  int status = 0;
  auto read = [&] {
    status = readnet(net, fp);
    if (level == filelevel::top) qelshed(fp, true);
  };
  // A big file's signals are placed beside the reading.
  if (fp->len - fp->pos >= PLACE_BESIDE_BYTES)
    sigs_read_placing(net, read);
  else
    read();
  if (level == filelevel::top) {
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
