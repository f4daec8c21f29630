#include "support/inputfiles.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "support/context.h"
#include "support/sysunix.h"

namespace torvask {

namespace {

// The files of a run: one entry per file, however often it was read (a file
// used by many instances is read once for each).
struct inputfilesstate {
  static constexpr stateslot slot = stateslot::inputfiles;
  std::set<std::pair<dev_t, ino_t>> inputs;
};

bool statname(const char* name, struct stat* st) {
  return name && ::stat(hostpath(name).c_str(), st) == 0;
}

}  // namespace

void noteinput(dev_t dev, ino_t ino) { state<inputfilesstate>().inputs.emplace(dev, ino); }

bool isinputfile(const char* name) {
  struct stat st;
  return statname(name, &st) && state<inputfilesstate>().inputs.count({st.st_dev, st.st_ino}) != 0;
}

bool samefileid(const char* a, const char* b) {
  struct stat sa, sb;
  return statname(a, &sa) && statname(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void reset_inputfiles() { state<inputfilesstate>() = inputfilesstate{}; }

}  // namespace torvask
