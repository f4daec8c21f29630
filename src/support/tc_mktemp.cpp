// Unique temporary file names: the trailing X's of a template become the digits
// of the process id, then 'a'..'z' replace the first of them until a name is free.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/sysunix.h"

namespace torvask {

namespace {

// Fills the X's with the process id; returns the index of the first replaced
// position, or -1 when the template has no trailing X.
int fill_pid(char* tmpl) {
  long pid = mktemp_pid() ? mktemp_pid() : static_cast<long>(::getpid());
  if (pid < 0) pid = -pid;
  int i = static_cast<int>(std::strlen(tmpl)) - 1;
  int first = -1;
  for (; i >= 0 && tmpl[i] == 'X'; --i) {
    tmpl[i] = static_cast<char>('0' + pid % 10);
    pid /= 10;
    first = i;
  }
  return first;
}

// A name is taken when anything stands there, a link to nothing included.
// The status is read, the file never opened: a FIFO would block the run.
bool exists(const char* name) {
  struct stat st;
  return ::lstat(hostpath(name).c_str(), &st) == 0;
}

}  // namespace

char* tc_mktemp(char* tmpl) {
  if (!tmpl || !*tmpl) return nullptr;
  int first = fill_pid(tmpl);
  if (!exists(tmpl)) return tmpl;
  if (first < 0) return nullptr;
  for (char c = 'a'; c <= 'z'; ++c) {
    tmpl[first] = c;
    if (!exists(tmpl)) return tmpl;
  }
  return nullptr;
}

int tc_mktemp_create(char* tmpl) {
  if (!tmpl || !*tmpl) return -1;
  int first = fill_pid(tmpl);
  for (int attempt = 0; attempt < 27; ++attempt) {
    if (attempt > 0) {
      if (first < 0) return -1;
      tmpl[first] = static_cast<char>('a' + attempt - 1);
    }
    int fd = ::open(hostpath(tmpl).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace torvask
