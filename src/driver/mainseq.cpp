#include "driver/mainseq.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "driver/longopts.h"
#include "driver/prescan.h"
#include "driver/runfiles.h"
#include "location/propagate.h"
#include "merge/binding.h"
#include "merge/chkparms.h"
#include "merge/hier.h"
#include "merge/readfile.h"
#include "merge/subnet.h"
#include "netlist/netlist.h"
#include "output/dotwrite.h"
#include "output/jsonsum.h"
#include "output/netwrite.h"
#include "output/outcheck.h"
#include "output/report.h"
#include "output/vlogwrite.h"
#include "support/aloc.h"
#include "support/breakkeys.h"
#include "support/console.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/progress.h"
#include "support/runlog.h"
#include "support/sysunix.h"
#include "support/workers.h"

namespace torvask {

void banner() {
  std::printf("%s Ver. %s\n", pgm_name, pgm_ver());
  std::printf("Merges a hierarchy of QEL netlists into one flat netlist.\n");
}

int runprogram(int argc, char** argv) {
  // A run of its own: nothing of an earlier run in this process is seen.
  context ctx;
  usecontext use(ctx);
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
  // The report is moved under its name only now, whatever ended the run
  // (runmain has done so unless something escaped it).
  rptclose();
  return code;
}

namespace {

// The long options and what the run has reached, for the summary written
// when it ends.
struct runstate {
  static constexpr stateslot slot = stateslot::driver;
  longopts lo;
  std::vector<std::string> args;  // as given, before parsing changes them
  network* top = nullptr;
  options* opts = nullptr;
  bool expanded = false;  // every lower-level netlist was read
  bool bound = false;     // the signals were bound and named
  int signals = -1;       // the writer's signal count, once the report was reached
  bool tostdout = false;  // -f is on the command line (read before parsing)
};
runstate& run() { return state<runstate>(); }

void watchmsg(msgkind kind, int number, const char* text, const msgwhere& where) {
  progress_clearline();
  runlog_msg(kind, number, text, where);
}

// The summary, whatever ended the run; a file that cannot be written is a
// warning and leaves the exit code alone.
void summarize(int code) {
  if (run().lo.json.empty()) return;
  runsummary sum;
  sum.arguments = &run().args;
  sum.exit_code = code;
  sum.opts = run().opts;
  sum.top = run().top;
  // The report's name when it went into a file, not to a console stream.
  sum.report = rptfp() && rptfp() != stdout && rptfp() != stderr ? rptname() : nullptr;
  sum.expanded = run().expanded;
  sum.bound = run().bound;
  sum.signals = run().signals;
  sum.tostdout = run().tostdout;
  if (runfile(run().lo.json, {run().lo.dot, run().lo.verilog}, run().opts, run().top) ||
      writejson(run().lo.json.c_str(), sum) != 0)
    say(msgs::W294_JSON_FILE, run().lo.json.c_str());
}

// The merge itself, from the banner to the report.
void merge(int argc, char** argv) {
  setmachine();
  setint();
  timeofday(msg());
  std::snprintf(createtime(), sizeof createtime(), "%.63s", msg());
  setpgm_ver();
  banner();

  network* top = nullptr;
  initnetwork(&top);
  run().top = top;
  options* opts = alocT<options>();
  run().opts = opts;
  parseargs(argc, argv, opts, top);
  chkbreak();

  rptopen(opts);
  chkouttop(opts);

  qelfile* fp = nullptr;
  opennet(top, opts->infile, &fp, opts);
  runlog_topfile(top, opts->infile, fp != nullptr);
  if (!fp) errexit(1);
  if (!read_netlist_file(top, fp, filelevel::top)) {
    say(msgs::ABORT_TOP);
    errexit(7);
  }
  chkbreak();
  progress_phase("read");

  if (opts->hierids) std::memset(idarray(), 0, sizeof idarray());
  const int status = readsub(opts, top, nullptr);
  if (status == -1 || errcnt() > 0) {
    say(msgs::ABORT_SUB);
    errexit(7);
  }
  movemac(top, MOVE_UNEXPANDED);
  run().expanded = true;
  progress_phase("subnets");
  // With --strict an incomplete design is a failure: nothing is written.
  if (run().lo.strict) {
    const int missing = unresolvedsyms(top);
    if (missing > 0) {
      say(msgs::E295_STRICT, missing);
      errexit(5);
    }
  }
  if (opts->hierids) {
    top->hierid = 0;
    for (sym* s = top->syms; s; s = s->next)
      if (s->hierg == -1) s->hierg = 0;
    track_old_ids(top);
    add_hierg_ids(top);
  }
  progress_phase("ids");
  propogate_locs(top, nullptr, LT_NONE);
  progress_phase("locations");
  chksymparms(top);
  progress_phase("checks");
  dobinding(top);
  progress_phase("binding");
  dohier(top);
  run().bound = true;  // bound, and every name has its prefix
  progress_phase("names");
  int count = 0;
  writeqel(opts, top, &count);
  const longopts& lo = run().lo;
  if (!lo.dot.empty() && (runfile(lo.dot, {lo.json, lo.verilog}, opts, top) ||
                          writedot(top, lo.dot.c_str(), lo.dotinstances) != 0))
    say(msgs::W293_DOT_FILE, lo.dot.c_str());
  if (!lo.verilog.empty() && (runfile(lo.verilog, {lo.dot, lo.json}, opts, top) ||
                              writeverilog(top, lo.verilog.c_str()) != 0))
    say(msgs::W297_VERILOG_FILE, lo.verilog.c_str());
  progress_phase("write");
  report(top, opts, count);
  run().signals = count;
  progress_phase("report");
}

}  // namespace

int runmain(int argc, char** argv) {
  run() = runstate{};
  run().lo = readlongopts(argc, argv);
  setrunthreads(run().lo.threads > 0 ? run().lo.threads : cpusavailable());
  // With threads to spare, the memory of a big design is made ready beside the run.
  aloc_feed(runthreads() > 1 ? 2 : 0);
  // --help and --version answer before anything else is printed.
  if (run().lo.info != longkind::NONE) {
    setpgm_ver();
    if (run().lo.info == longkind::HELP)
      printhelp();
    else
      printversion();
    return 0;
  }
  for (int i = 1; i < argc; ++i) run().args.emplace_back(argv[i] ? argv[i] : "");
  setmsgform(run().lo.gnu ? msgform::GNU : msgform::PLAIN);
  // Messages are watched only for what asks for them: without these options
  // every message is printed as it always was.
  if (!run().lo.json.empty()) runlog_start();
  if (!run().lo.json.empty() || run().lo.progress) setmsgwatch(watchmsg);
  progress_begin(run().lo.progress);

  // With -f standard output carries only the netlist: from the banner on,
  // every console line goes to standard error.
  // The report is finished while the console still goes where the run's
  // lines went, so that what finishing it says does too.
  run().tostdout = prescan_tostdout(argc, argv);
  consoleroute console(run().tostdout);
  try {
    merge(argc, argv);
  } catch (const exit_request& e) {
    progress_clearline();
    summarize(e.code);
    rptclose();
    throw;
  } catch (const std::bad_alloc&) {
    summarize(3);
    rptclose();
    throw;
  }
  summarize(0);
  rptclose();
  resetint();
  return 0;
}

}  // namespace torvask
