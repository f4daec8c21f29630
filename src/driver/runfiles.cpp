#include "driver/runfiles.h"

#include <sys/stat.h>

#include <cstdio>

#include "netlist/netlist.h"
#include "netlist/options.h"
#include "output/report.h"
#include "support/console.h"
#include "support/diag.h"
#include "support/runlog.h"
#include "support/sysunix.h"
#include "support/xfn.h"

namespace torvask {

bool runfile(const std::string& name, const std::vector<std::string>& others, const options* opts,
             network* top) {
  struct stat target;
  const bool exists = stat(hostpath(name.c_str()).c_str(), &target) == 0;
  // With -f the netlist's stream is the output, whatever it is (a pipe, a
  // terminal, a file), and so is the name of standard output.
  if (opts && opts->tostdout) {
    if (descriptorof(name.c_str()) == 1) return true;
    struct stat net;
    if (exists && fstat(fileno(netlist_stream()), &net) == 0 && net.st_dev == target.st_dev &&
        net.st_ino == target.st_ino)
      return true;
  }
  // A device, pipe or descriptor is written where it stands and replaces
  // nothing; no netlist can be one.
  if (isspecialfile(name.c_str())) return false;
  if (opts && !opts->tostdout && samefilename(name.c_str(), opts->outfile)) return true;
  if (*rptname() && samefilename(name.c_str(), rptname())) return true;
  for (const std::string& other : others)
    if (!other.empty() && samefilename(name.c_str(), other.c_str())) return true;
  if (!exists) return false;
  auto same = [&](const char* file) {
    struct stat st;
    return file && stat(hostpath(file).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
           st.st_ino == target.st_ino;
  };
  if (opts && (same(opts->infile) || (!opts->tostdout && same(opts->outfile)))) return true;
  if (same(rptname())) return true;
  for (const std::string& other : others)
    if (!other.empty() && same(other.c_str())) return true;
  for (const loggedfile& f : runlog_files())
    if (f.opened && same(f.file.c_str())) return true;
  bool found = false;
  if (top)
    walknets(
        top, [&](network* n) { found = found || same(n->filename); }, [](network*) {});
  return found;
}

}  // namespace torvask
