/*
 * Opens an output stream and later publishes or drops what went into it. An empty work name marks
 * a stream that writes in place, and the steps that sync, rename or unlink are skipped for it. The
 * caller writes between construction and commit; whatever is not committed by destruction is
 * discarded.
 */
#include "output/sidefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/sysunix.h"
#include "support/xfn.h"

namespace torvask {

FILE* openbeside(const char* name, const char* prefix, std::string* work) {
  work->clear();
  if (isspecialfile(name)) {
    const int fd = openspecialfile(name);
    if (fd >= 0) {
      FILE* f = fdopen(fd, "w");
      if (!f) close(fd);
      return f;
    }
    // If the name stopped being special since the first test, the work file is tried instead.
    if (isspecialfile(name)) return nullptr;  // a FIFO with no reader, say
  }
  struct stat st;
  const bool exists = stat(hostpath(name).c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;  // a directory is never replaced
  std::string made = dirpart(name) + prefix + "XXXXX";
  const int fd = tc_mktemp_create(made.data());
  if (fd < 0) return nullptr;
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    unlink(hostpath(made.c_str()).c_str());
    return nullptr;
  }
  *work = made;
  return f;
}

sidefile::sidefile(const char* name, const char* prefix) : name_(hostpath(name)) {
  std::string work;
  f_ = openbeside(name, prefix, &work);
  if (f_ && !work.empty()) work_ = hostpath(work.c_str());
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
  // fclose stands left of && so that the stream is closed even after an earlier failure.
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (work_.empty()) return ok;  // written in place
  // A directory that took the name meanwhile is never replaced.
  struct stat st;
  if (ok && stat(name_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ok = false;
  ok = ok && std::rename(work_.c_str(), name_.c_str()) == 0;
  // With work_ cleared, discard has nothing to unlink; after a failure it removes the work file.
  if (ok) work_.clear();
  discard();
  return ok;
}

}  // namespace torvask
