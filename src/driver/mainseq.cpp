#include "driver/mainseq.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "driver/cmdline.h"
#include "driver/prescan.h"
#include "location/propagate.h"
#include "merge/binding.h"
#include "merge/chkparms.h"
#include "merge/hier.h"
#include "merge/subnet.h"
#include "netlist/netlist.h"
#include "output/netwrite.h"
#include "output/outcheck.h"
#include "output/report.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/aloc.h"
#include "support/breakkeys.h"
#include "support/console.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/sysunix.h"

namespace torvask {

void banner() {
  std::printf("%s Ver. %s\n", pgm_name, pgm_ver);
  std::printf("Merges a hierarchy of QEL netlists into one flat netlist.\n");
  // No extender line: this host runs the program without a DOS extender.
  if (isdos4g()) std::printf("Includes DOS/4G version %s\n", "");
}

int runprogram(int argc, char** argv) {
  int code;
  try {
    code = runmain(argc, argv);
  } catch (const exit_request& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    // An index of the standard library ran out of memory: the same stop as
    // the program's own allocators.
    std::fflush(stdout);
    say(msgs::NOMEM);
    resetint();
    code = 3;
  }
  // The report is moved under its name only now, whatever ended the run.
  rptclose();
  return code;
}

int runmain(int argc, char** argv) {
  // With -f standard output carries only the netlist: from the banner on,
  // every console line goes to standard error.
  consoleroute console(prescan_tostdout(argc, argv));
  setmachine();
  setint();
  timeofday(msg);
  std::snprintf(createtime, sizeof createtime, "%.63s", msg);
  setpgm_ver();
  banner();

  network* top = nullptr;
  initnetwork(&top);
  options* opts = alocT<options>();
  parseargs(argc, argv, opts, top);
  chkbreak();

  rptopen(opts);
  chkouttop(opts);

  qelfile* fp = nullptr;
  opennet(top, opts->infile, &fp, opts);
  if (!fp) errexit(1);
  int status = readnet(top, fp);
  movemac(top, MOVE_DEFINED);
  qelclose(fp);
  if (errcnt > 0 || status == -1) {
    if (status == -1) {
      say(msgs::E230_READ_FAILED, msg);
    }
    say(msgs::ABORT_TOP);
    errexit(7);
  }
  chkbreak();

  if (opts->hierids) std::memset(idarray, 0, sizeof idarray);
  status = readsub(opts, top, nullptr);
  if (status == -1 || errcnt > 0) {
    say(msgs::ABORT_SUB);
    errexit(7);
  }
  movemac(top, MOVE_UNEXPANDED);
  if (opts->hierids) {
    top->hierid = 0;
    for (sym* s = top->syms; s; s = s->next)
      if (s->hierg == -1) s->hierg = 0;
    track_old_ids(top);
    add_hierg_ids(top);
  }
  propogate_locs(top, nullptr, LT_NONE);
  chksymparms(top);
  dobinding(top);
  dohier(top);
  int count = 0;
  writeqel(opts, top, &count);
  report(top, opts, count);
  resetint();
  return 0;
}

}  // namespace torvask
