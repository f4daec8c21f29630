// Phase timing on standard error (--progress): a line as each phase of the
// run ends, and on a terminal a live count of the files and records read,
// rewritten in place. Off unless the driver turns it on; never on standard
// output.
#pragma once
#include <chrono>

#include "support/context.h"

namespace torvask {

// The progress of a run: whether the lines are on, the clock, the counts and
// the live line on the terminal (taken off when the run ends).
struct progressstate {
  static constexpr stateslot slot = stateslot::progress;
  using mono = std::chrono::steady_clock;
  bool on = false;
  bool live = false;  // the live line is kept: on, and standard error is a terminal
  unsigned long long records = 0;
  unsigned long long files = 0;
  mono::time_point phase_start{};
  mono::time_point last_draw{};
  int drawn = 0;  // width of the live line on the terminal; 0 when none is shown

  progressstate() = default;
  progressstate(const progressstate&) = delete;
  progressstate& operator=(const progressstate&) = delete;
  ~progressstate();
};

// Starts the clock of the first phase; `on` turns the lines on.
void progress_begin(bool on);
// The phase `name` has ended: "torvask: phase NAME SECONDS s, peak KIB KiB".
void progress_phase(const char* name);

// Counts of what has been read, for the live line.
void progress_file();
void progress_tick();  // sometimes redraws the live line
// A record was read: cheap enough for the reader's loop.
inline void progress_record() {
  progressstate& st = state<progressstate>();
  if (st.live && (++st.records & 1023u) == 0) progress_tick();
}

// The records counted for the live line, and more of them read at once.
inline unsigned long long progress_count() { return state<progressstate>().records; }
inline void progress_records(unsigned long long n) { state<progressstate>().records += n; }

// Takes the live line off the terminal, so that the next line starts clean.
void progress_clearline();

}  // namespace torvask
