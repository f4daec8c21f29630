#include "support/progress.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace torvask {

bool progress_live = false;
unsigned long long progress_records = 0;

namespace {

using mono = std::chrono::steady_clock;

bool on = false;
mono::time_point phase_start;
mono::time_point last_draw;
unsigned long long files = 0;
int drawn = 0;  // width of the live line on the terminal; 0 when none is shown

long peakkib() {
  struct rusage ru;
  return getrusage(RUSAGE_SELF, &ru) == 0 ? ru.ru_maxrss : 0;  // KiB on this host
}

void draw() {
  progress_clearline();
  std::fflush(stdout);  // the console's lines so far come first in a shared log
  const int n = std::fprintf(stderr, "torvask: read %llu files, %llu records", files,
                             progress_records);
  std::fflush(stderr);
  drawn = n > 0 ? n : 0;
  last_draw = mono::now();
}

}  // namespace

void progress_begin(bool want) {
  on = want;
  progress_live = want && isatty(2);
  progress_records = 0;
  files = 0;
  drawn = 0;
  phase_start = mono::now();
  last_draw = phase_start - std::chrono::seconds(1);
}

void progress_phase(const char* name) {
  if (!on) return;
  const auto now = mono::now();
  const double secs = std::chrono::duration<double>(now - phase_start).count();
  progress_clearline();
  std::fflush(stdout);  // the console's lines so far come first in a shared log
  std::fprintf(stderr, "torvask: phase %s %.3f s, peak %ld KiB\n", name, secs, peakkib());
  std::fflush(stderr);
  phase_start = mono::now();
}

void progress_file() {
  ++files;
  if (progress_live) progress_tick();
}

void progress_tick() {
  if (!progress_live) return;
  // At most about ten times a second.
  if (mono::now() - last_draw < std::chrono::milliseconds(100)) return;
  draw();
}

void progress_clearline() {
  if (drawn == 0) return;
  std::fprintf(stderr, "\r%*s\r", drawn, "");
  std::fflush(stderr);
  drawn = 0;
}

void reset_progress() {
  progress_clearline();
  on = false;
  progress_live = false;
  progress_records = 0;
  files = 0;
}

}  // namespace torvask
