#include "support/progress.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace torvask {

namespace {

using mono = progressstate::mono;

// Takes the live line off the terminal, so that the next line starts clean.
void clearline(progressstate& st) {
  if (st.drawn == 0) return;
  std::fprintf(stderr, "\r%*s\r", st.drawn, "");
  std::fflush(stderr);
  st.drawn = 0;
}

long peakkib() {
  struct rusage ru;
  return getrusage(RUSAGE_SELF, &ru) == 0 ? ru.ru_maxrss : 0;  // KiB on this host
}

void draw(progressstate& st) {
  clearline(st);
  std::fflush(stdout);  // the console's lines so far come first in a shared log
  const int n =
      std::fprintf(stderr, "torvask: read %llu files, %llu records", st.files, st.records);
  std::fflush(stderr);
  st.drawn = n > 0 ? n : 0;
  st.last_draw = mono::now();
}

}  // namespace

progressstate::~progressstate() { clearline(*this); }

void progress_begin(bool want) {
  progressstate& st = state<progressstate>();
  st.on = want;
  st.live = want && isatty(2);
  st.records = 0;
  st.files = 0;
  st.drawn = 0;
  st.phase_start = mono::now();
  st.last_draw = st.phase_start - std::chrono::seconds(1);
}

void progress_phase(const char* name) {
  progressstate& st = state<progressstate>();
  if (!st.on) return;
  const auto now = mono::now();
  const double secs = std::chrono::duration<double>(now - st.phase_start).count();
  clearline(st);
  std::fflush(stdout);  // the console's lines so far come first in a shared log
  std::fprintf(stderr, "torvask: phase %s %.3f s, peak %ld KiB\n", name, secs, peakkib());
  std::fflush(stderr);
  st.phase_start = mono::now();
}

void progress_file() {
  progressstate& st = state<progressstate>();
  ++st.files;
  if (st.live) progress_tick();
}

void progress_tick() {
  progressstate& st = state<progressstate>();
  if (!st.live) return;
  // At most about ten times a second.
  if (mono::now() - st.last_draw < std::chrono::milliseconds(100)) return;
  draw(st);
}

void progress_clearline() { clearline(state<progressstate>()); }

}  // namespace torvask
