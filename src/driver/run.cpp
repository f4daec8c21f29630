#include "driver/run.h"

#include "location/locutil.h"
#include "merge/binding.h"
#include "merge/filesearch.h"
#include "merge/hier.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "netlist/pwrindex.h"
#include "netlist/symtbl.h"
#include "output/netwrite.h"
#include "output/report.h"
#include "reader/cfgorder.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/console.h"
#include "support/diag.h"
#include "support/inputfiles.h"
#include "support/progress.h"
#include "support/readlist.h"
#include "support/runlog.h"
#include "support/sysunix.h"

namespace torvask {

// Every module's run state, from the top of the layers down. The report is
// finished before its stream is forgotten, open files are released before the
// records, and the allocators come last: every other module's state may point
// into their memory.
void reset_run() {
  reset_report();
  reset_output();
  reset_binding();
  reset_hier();
  reset_filesearch();
  reset_scanner();
  cfg_release();
  reset_rdmodel();
  reset_setpart();
  reset_locutil();
  reset_prims();
  reset_symtbl();
  reset_pinindex();
  reset_pwrindex();
  reset_netlist();
  reset_readlist();
  reset_runlog();
  reset_progress();
  reset_inputfiles();
  reset_sysunix();
  console_restore();
  reset_diag();
  reset_aloc();  // the file-name memory too
}

}  // namespace torvask
