// The merge report: header, list of files read, binding list, unresolved and
// unexpanded symbols, counts.
#include "output/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/prims.h"
#include "output/sidefile.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/sysunix.h"
#include "support/xfn.h"
#include "support/xstr.h"

namespace torvask {

namespace {

struct reportstate;
void finish(reportstate& rs);

// The report of a run.
struct reportstate {
  static constexpr stateslot slot = stateslot::report;
  // The report file this module opened (null while the report is standard
  // output or standard error), and, when it is written through a work file,
  // the work file's name (as the messages print it and as a host path) and
  // the report name it is moved to when finished. The host paths are kept
  // ready, so that finishing the report at exit needs no memory unless
  // something failed.
  FILE* rpt_file = nullptr;
  std::string rpt_work;
  std::string rpt_workname;
  std::string rpt_name;
  // The report name chosen for the run, as the messages print it.
  std::string rpt_chosen;

  // A report named like the output netlist: the netlist moved under that
  // name during the run wins over the report. The entry at the name when the
  // report was opened tells whether it did.
  bool rpt_outputname = false;
  bool rpt_had_entry = false;
  dev_t rpt_entry_dev = 0;
  ino_t rpt_entry_ino = 0;

  // Each header is written once per run.
  bool unresolved_header = true;
  bool unexpanded_header = true;

  // Gathered by the writer for the tree it wrote last; `none` stays empty,
  // the lists of a tree the writer did not write.
  reportdata gathered;
  reportdata none;

  reportstate() = default;
  reportstate(const reportstate&) = delete;
  reportstate& operator=(const reportstate&) = delete;
  reportstate& operator=(reportstate&&) = default;
  // A run that ends finishes its report, as rptclose does.
  ~reportstate() { finish(*this); }
};

// Whether the directory entry at the name is another one than when the
// report was opened (or appeared since).
bool entrychanged(const reportstate& rs) {
  struct stat st;
  const bool has = lstat(rs.rpt_name.c_str(), &st) == 0;
  if (has != rs.rpt_had_entry) return true;
  return has && (st.st_dev != rs.rpt_entry_dev || st.st_ino != rs.rpt_entry_ino);
}

// Opened as every file beside the netlist is (openbeside); a work file is
// moved under the name when the program ends: the name only ever holds a
// report that was finished, a link is replaced and never written through, and
// a second name of a netlist of the run never empties that netlist.
FILE* openreport(reportstate& rs, const std::string& name, bool outputname) {
  const std::string host = hostpath(name.c_str());
  std::string work;
  FILE* f = openbeside(name.c_str(), "RPT", &work);
  if (!f || work.empty()) return f;
  rs.rpt_workname = work;
  rs.rpt_work = hostpath(work.c_str());
  rs.rpt_name = host;
  rs.rpt_outputname = outputname;
  struct stat entry;
  rs.rpt_had_entry = lstat(host.c_str(), &entry) == 0;
  rs.rpt_entry_dev = rs.rpt_had_entry ? entry.st_dev : 0;
  rs.rpt_entry_ino = rs.rpt_had_entry ? entry.st_ino : 0;
  return f;
}

// The closing sections are put together here and handed to the report
// stream in large pieces.
class rptlines {
 public:
  ~rptlines() { flush(); }
  void put(const char* s) { text_.append(s); }
  void put(const char* s, std::size_t n) { text_.append(s, n); }
  void put(const std::string& s) { text_.append(s); }
  void putlong(long v) { text_.append(std::to_string(v)); }
  // Hands on what was put together once it is large.
  void spill() {
    if (text_.size() >= 1 << 16) flush();
  }
  void flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), rptfp());
    text_.clear();
  }

 private:
  std::string text_;
};

// A prefix text, built once for a run of names with the same prefix node.
class prefixcache {
 public:
  const std::string& text(const prefixnode* node) {
    if (!valid_ || node != node_) {
      node_ = node;
      valid_ = true;
      text_ = prefixstr(node);
    }
    return text_;
  }

 private:
  const prefixnode* node_ = nullptr;
  bool valid_ = false;
  std::string text_;
};

// "%10s bound to %s%s\n": the signal's prefix and name, right-aligned in ten
// columns and never cut, then the prefix and name of the signal it is bound to.
void putbindings(rptlines& out, const std::vector<const sig*>& bound) {
  prefixcache own;
  prefixcache to;
  std::string joined;
  for (const sig* s : bound) {
    joined.assign(own.text(s->prefix));
    joined.append(nz(s->name));
    if (joined.size() < 10) out.put("          ", 10 - joined.size());
    out.put(joined);
    out.put(" bound to ");
    out.put(to.text(s->boundto->prefix));
    out.put(nz(s->boundto->name));
    out.put("\n", 1);
    out.spill();
  }
}

// "    Symbol %s in file %s.\n" for each symbol, after the list's heading
// (written once per run).
void putsymbols(rptlines& out, const std::vector<rptsym>& list, bool& heading, const char* title) {
  for (const rptsym& e : list) {
    if (heading) {
      heading = false;
      out.put(title);
    }
    out.put("    Symbol ");
    out.put(nz(e.s->name));
    out.put(" in file ");
    out.put(nz(e.net->filename));
    out.put(".\n", 2);
    out.spill();
  }
}

void finish(reportstate& rs) {
  if (!rs.rpt_file) return;
  FILE* f = rs.rpt_file;
  rs.rpt_file = nullptr;
  if (rptfp() == f) rptfp() = nullptr;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (!rs.rpt_work.empty()) ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (rs.rpt_work.empty()) return;  // written in place: nothing to move
  try {
    if (!ok) {
      // A report cut short never replaces the last finished one.
      unlink(rs.rpt_work.c_str());
      say(msgs::W296_REPORT_LOST, rs.rpt_chosen.c_str());
    } else if (rs.rpt_outputname && entrychanged(rs)) {
      unlink(rs.rpt_work.c_str());  // the netlist moved under the name wins
    } else if (std::rename(rs.rpt_work.c_str(), rs.rpt_name.c_str()) != 0) {
      say(msgs::W296_REPORT_KEPT, rs.rpt_workname.c_str());
    }
  } catch (const std::bad_alloc&) {
    // No memory left to tell: the work file stays or is gone as decided.
  }
  rs.rpt_work.clear();
  rs.rpt_workname.clear();
  rs.rpt_name.clear();
}

}  // namespace

int unresolvedsyms(const network* top) {
  int n = 0;
  walknets(
      const_cast<network*>(top),
      [&](network* net) {
        for (const sym* s = net->syms; s; s = s->next)
          if (lonesym(s) && !s->rare().def) ++n;
      },
      [](network*) {});
  return n;
}

void rptopen(const options* opts) {
  std::string name;
  if (opts->report) {
    name = opts->report;
  } else if (opts->tostdout) {
    name = "torvask.rpt";
  } else {
    name = nz(opts->outfile);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    name += ".mrg";
  }
  reportstate& rs = state<reportstate>();
  rs.rpt_chosen = name;

  const bool outputname =
      !opts->tostdout && opts->outfile && samefilename(name.c_str(), opts->outfile);
  FILE* f = nullptr;
  if (tc_file_canwrite(name.c_str())) f = openreport(rs, name, outputname);
  if (!f) {
    rptfp() = nullptr;
    say(msgs::W282_REPORT, name.c_str());  // a long name is cut
    rptfp() = opts->tostdout ? stderr : stdout;
    return;
  }
  rs.rpt_file = f;
  rptfp() = f;
  std::fprintf(rptfp(), "%s Ver. %s \n", pgm_name, pgm_ver());
  std::fputs("Merges a hierarchy of QEL netlists into one flat netlist.\n", rptfp());
}

void report(network* top, options* opts, int count) {
  if (!rptfp()) return;
  reportstate& rs = state<reportstate>();
  const reportdata& data = reportlists(top);
  rptlines out;
  out.put("\nSignal Binding Report:\n");
  putbindings(out, data.bound);
  if (!opts->quiet) {
    out.put("\n");
    putsymbols(out, data.unresolved, rs.unresolved_header, "Report of unresolved symbols:\n");
  }
  putsymbols(out, data.unexpanded, rs.unexpanded_header, "Report of symbols not expanded:\n");
  out.put("\nItems in network:\n   ");
  out.putlong(count);
  out.put(" signals\n   ");
  out.putlong(data.nprim());
  out.put(" primitive symbols\n   ");
  out.putlong(data.nunres());
  out.put(" unresolved symbols\n");
  out.flush();
  std::fflush(rptfp());
}

void reportdata::clear() {
  top = nullptr;
  bound.clear();
  unresolved.clear();
  unexpanded.clear();
  nsyms = 0;
}

const reportdata& reportlists(const network* top) {
  const reportstate& rs = state<reportstate>();
  return top && rs.gathered.top == top ? rs.gathered : rs.none;
}

reportdata* rptgather() {
  reportstate& rs = state<reportstate>();
  rs.gathered.clear();
  return &rs.gathered;
}

void rptgathered(reportdata* data, const network* top) { data->top = top; }

void rptclose() { finish(state<reportstate>()); }

const char* rptname() { return state<reportstate>().rpt_chosen.c_str(); }

void reset_report() {
  reportstate& rs = state<reportstate>();
  finish(rs);
  rs = reportstate{};
}

}  // namespace torvask
