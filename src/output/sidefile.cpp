#include "output/sidefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/sysunix.h"
#include "support/xfn.h"

namespace torvask {

sidefile::sidefile(const char* name, const char* prefix) : name_(hostpath(name)) {
  // A FIFO, device or socket (a pipe to another program, /dev/stdout) is
  // written where it stands; it is never replaced.
  if (isspecialfile(name)) {
    const int fd = openspecialfile(name);
    if (fd >= 0) {
      f_ = fdopen(fd, "w");
      if (!f_) close(fd);
      return;
    }
    if (isspecialfile(name)) return;
  }
  struct stat st;
  const bool exists = stat(name_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return;  // a directory is never replaced
  std::string work = dirpart(name) + prefix + "XXXXX";
  const int fd = tc_mktemp_create(work.data());
  if (fd < 0) return;
  work_ = hostpath(work.c_str());
  // A file replaced keeps its permission bits.
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  f_ = fdopen(fd, "w");
  if (!f_) {
    close(fd);
    discard();
  }
}

sidefile::~sidefile() { discard(); }

void sidefile::discard() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  if (!work_.empty()) unlink(work_.c_str());
  work_.clear();
}

bool sidefile::commit() {
  if (!f_) return false;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  if (!work_.empty()) ok = fsync(fileno(f_)) == 0 && ok;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (work_.empty()) return ok;  // written in place
  // A directory that took the name meanwhile is never replaced.
  struct stat st;
  if (ok && stat(name_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ok = false;
  ok = ok && std::rename(work_.c_str(), name_.c_str()) == 0;
  if (ok) work_.clear();
  discard();
  return ok;
}

}  // namespace torvask
