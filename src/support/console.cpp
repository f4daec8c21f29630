#include "support/console.h"

#include <fcntl.h>
#include <unistd.h>

namespace torvask {

namespace {

FILE* netfp = nullptr;  // the original standard output while routed away

}  // namespace

void console_to_stderr() {
  if (netfp) return;
  std::fflush(stdout);
  int fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return;
  FILE* f = fdopen(fd, "w");
  // A standard output that cannot be written (opened read-only in place of
  // a closed one): every write fails, and the disk check says so.
  if (!f) f = fdopen(fd, "r");
  if (!f) {
    close(fd);
    return;
  }
  if (dup2(2, 1) < 0) {
    std::fclose(f);
    return;
  }
  // The netlist writer hands over big chunks: no second buffer between.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // Console lines reach standard error at once, so that they stay in order
  // with what is written to standard error directly.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  netfp = f;
}

void console_restore() {
  if (!netfp) return;
  std::fflush(stdout);
  std::fflush(netfp);
  dup2(fileno(netfp), 1);
  std::fclose(netfp);
  netfp = nullptr;
  std::setvbuf(stdout, nullptr, isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
}

FILE* netlist_stream() { return netfp ? netfp : stdout; }

}  // namespace torvask
