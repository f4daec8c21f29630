// The program's entry point: runs the merge and hands back its exit code.
#include <csignal>
#include <cstdio>

#include "driver/mainseq.h"
#include "support/sysunix.h"

int main(int argc, char** argv) {
  // A closed standard stream must not be taken by a file of the run.
  torvask::openstdstreams();
  // A file-size limit or a reader that went away is an ordinary write error
  // for the whole process: the last flushes at exit, after the run restored
  // its signal handling, must not kill it either.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const int code = torvask::runprogram(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
