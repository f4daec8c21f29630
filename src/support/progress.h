// Phase timing on standard error (--progress): a line as each phase of the
// run ends, and on a terminal a live count of the files and records read,
// rewritten in place. Off unless the driver turns it on; never on standard
// output.
#pragma once

namespace torvask {

// Starts the clock of the first phase; `on` turns the lines on.
void progress_begin(bool on);
// The phase `name` has ended: "torvask: phase NAME SECONDS s, peak KIB KiB".
void progress_phase(const char* name);

// Counts of what has been read, for the live line.
void progress_file();
void progress_tick();  // sometimes redraws the live line
extern bool progress_live;
extern unsigned long long progress_records;
// A record was read: cheap enough for the reader's loop.
inline void progress_record() {
  if (progress_live && (++progress_records & 1023u) == 0) progress_tick();
}

// Takes the live line off the terminal, so that the next line starts clean.
void progress_clearline();

// Run state: whether the lines are on, the clock and the counts.
void reset_progress();

}  // namespace torvask
