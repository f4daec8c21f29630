// The merge report: header, list of files read, binding list, unresolved and
// unexpanded symbols, counts.
#include "output/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "netlist/netlist.h"
#include "netlist/options.h"
#include "netlist/prims.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/sysunix.h"
#include "support/xfn.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// The report file this module opened (null while the report is standard
// output or standard error), and, when it is written through a work file, the
// work file's name and the report name it is moved to when finished.
// Both names are kept as host paths, so that finishing the report at exit
// needs no memory.
FILE* rpt_file = nullptr;
std::string rpt_work;
std::string rpt_name;
// The report name chosen for the run, as the messages print it.
std::string rpt_chosen;

// Each header is written once per run.
bool unresolved_header = true;
bool unexpanded_header = true;

// Whether two file names name the same file: the same text, or the same last
// component in the same directory however that directory is spelled.
bool samefile(const char* a, const char* b) {
  std::string ha = hostpath(a);
  std::string hb = hostpath(b);
  if (ha == hb) return true;
  std::string da = dirpart(ha.c_str());
  std::string db = dirpart(hb.c_str());
  if (ha.compare(da.size(), std::string::npos, hb, db.size(), std::string::npos) != 0)
    return false;
  struct stat sa, sb;
  return stat(da.empty() ? "." : da.c_str(), &sa) == 0 &&
         stat(db.empty() ? "." : db.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Opens the report name itself for writing. A symbolic link at the name is
// never followed (the open fails), and a FIFO never blocks the run: one
// without a reader cannot be opened. A plain file is emptied; a device or
// FIFO is written as it is.
FILE* openinplace(const std::string& host) {
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  bool usable = fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0);
  // Writes then wait for a slow reader instead of failing.
  int flags = fcntl(fd, F_GETFL);
  if (usable && flags != -1) usable = fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  FILE* f = usable ? fdopen(fd, "w") : nullptr;
  if (!f) close(fd);
  return f;
}

// The report is written into a work file in the report's directory, so that
// the report name only ever holds a report that was finished. A symbolic link
// at the name is replaced by the finished report, never written through. A
// device or FIFO (a target the user chose), another user's file, a file shared
// under a second name, or a plain file in a directory where no work file can
// be made, is written in place. The one exception is a second name of the
// top-level netlist: writing there would empty the design before it is read,
// so the finished report replaces that name and the design keeps its own.
FILE* openreport(const std::string& name, const char* infile) {
  std::string host = hostpath(name.c_str());
  struct stat st;
  bool exists = lstat(host.c_str(), &st) == 0;
  bool ownfile = exists && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() &&
                 access(host.c_str(), W_OK) == 0;
  struct stat in;
  bool designname = exists && S_ISREG(st.st_mode) && infile &&
                    stat(hostpath(infile).c_str(), &in) == 0 && in.st_dev == st.st_dev &&
                    in.st_ino == st.st_ino;
  if (!exists || ownfile || designname || S_ISLNK(st.st_mode)) {
    std::string work = dirpart(name.c_str()) + "RPTXXXXX";
    int fd = tc_mktemp_create(work.data());
    if (fd >= 0) {
      if (ownfile || designname) fchmod(fd, st.st_mode & 07777);
      FILE* f = fdopen(fd, "w");
      if (f) {
        rpt_work = hostpath(work.c_str());
        rpt_name = host;
        return f;
      }
      close(fd);
      unlink(hostpath(work.c_str()).c_str());
    }
  }
  return openinplace(host);
}

// The symbol lists below follow the tree from each network's own symbols to
// the networks of its instances, in list order.
void unresolvedwalk(network* net) {
  walknets(
      net,
      [](network* n) {
        for (sym* s = n->syms; s; s = s->next) {
          if (primkind(s->prim) != KIND_MACRO || s->rare().subnet || s->rare().def) continue;
          if (unresolved_header) {
            unresolved_header = false;
            std::fputs("Report of unresolved symbols:\n", rptfp);
          }
          std::fprintf(rptfp, "    Symbol %s in file %s.\n", nz(s->name), nz(n->filename));
        }
      },
      [](network*) {});
}

void unexpandedwalk(network* net) {
  walknets(
      net,
      [](network* n) {
        for (sym* s = n->syms; s; s = s->next) {
          if (primkind(s->prim) != KIND_MACRO || !s->rare().def) continue;
          if (unexpanded_header) {
            unexpanded_header = false;
            std::fputs("Report of symbols not expanded:\n", rptfp);
          }
          std::fprintf(rptfp, "    Symbol %s in file %s.\n", nz(s->name), nz(n->filename));
        }
      },
      [](network*) {});
}

}  // namespace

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
  rpt_chosen = name;

  // A report named like the output netlist is opened in place: the netlist
  // moved there later then wins, as it would over any file of that name.
  bool outputname = !opts->tostdout && opts->outfile && samefile(name.c_str(), opts->outfile);
  FILE* f = nullptr;
  if (tc_file_canwrite(name.c_str()))
    f = outputname ? openinplace(hostpath(name.c_str())) : openreport(name, opts->infile);
  if (!f) {
    rptfp = nullptr;
    say(msgs::W282_REPORT, name.c_str());  // a long name is cut
    rptfp = opts->tostdout ? stderr : stdout;
    return;
  }
  rpt_file = f;
  rptfp = f;
  std::fprintf(rptfp, "%s Ver. %s \n", pgm_name, pgm_ver);
  std::fputs("Merges a hierarchy of QEL netlists into one flat netlist.\n", rptfp);
}

void report(network* top, options* opts, int count) {
  if (!rptfp) return;
  std::fputs("\nSignal Binding Report:\n", rptfp);
  rptbinding(top);
  for (sym* s = top->macros; s; s = s->next)
    if (s->rare().subnet) rptbinding(s->rare().subnet);
  if (!opts->quiet) {
    std::fputs("\n", rptfp);
    rptunresolved(top);
  }
  rptunexpanded(top);
  int nprim = 0;
  int nunres = 0;
  rptcount(top, &nprim, &nunres);
  std::fputs("\nItems in network:\n", rptfp);
  std::fprintf(rptfp, "   %d signals\n", count);
  std::fprintf(rptfp, "   %d primitive symbols\n", nprim);
  std::fprintf(rptfp, "   %d unresolved symbols\n", nunres);
  std::fflush(rptfp);
}

void rptbinding(network* net) {
  if (!rptfp) return;
  // Only the top two levels are listed, so building each prefix by walking up
  // costs little.
  std::string joined;
  for (sig* s = net->sigs; s; s = s->next) {
    if (!s->boundto) continue;
    joined.assign(prefixstr(s->prefix));
    joined.append(nz(s->name));
    std::fprintf(rptfp, "%10s bound to %s%s\n", joined.c_str(),
                 prefixstr(s->boundto->prefix).c_str(), nz(s->boundto->name));
  }
}

void rptunresolved(network* net) {
  if (rptfp) unresolvedwalk(net);
}

void rptunexpanded(network* net) {
  if (rptfp) unexpandedwalk(net);
}

void rptcount(network* net, int* nprim, int* nunres) {
  // The networks below first, then each network's own symbols.
  walknets(
      net, [](network*) {},
      [&](network* n) {
        for (sym* s = n->syms; s; s = s->next) {
          if (primkind(s->prim) == KIND_MACRO && !s->rare().subnet && !s->rare().def)
            ++*nunres;
          else
            ++*nprim;
        }
      });
}

void rptclose() {
  if (!rpt_file) return;
  FILE* f = rpt_file;
  rpt_file = nullptr;
  if (rptfp == f) rptfp = nullptr;
  std::fflush(f);
  if (!rpt_work.empty()) fsync(fileno(f));
  std::fclose(f);
  if (!rpt_work.empty()) {
    // Write errors on the report are ignored: what this run could write is
    // its report, and an earlier run's report must not stay under the name.
    std::rename(rpt_work.c_str(), rpt_name.c_str());
    rpt_work.clear();
  }
  rpt_name.clear();
}

const char* rptname() { return rpt_chosen.c_str(); }

void reset_report() {
  rptclose();
  rpt_chosen.clear();
  unresolved_header = true;
  unexpanded_header = true;
}

}  // namespace torvask
