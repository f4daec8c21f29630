// Program-wide diagnostics: the message buffer, the counters, the report
// stream, the exit routine and the break flag. The messages themselves are in
// the catalogue (support/messages.h); call sites print them with say().
#pragma once
#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "support/context.h"
#include "support/messages.h"

namespace torvask {

// Program name, the version stamp and the break flag (process-wide: a signal
// handler sets it).
extern const char* const pgm_name;       // "TORVASK"
extern const char* const version_stamp;  // "Korvane:TORVASK:3.31"
extern volatile std::sig_atomic_t breakflg;
inline constexpr const char* default_ver = "Beta3.30rk";

constexpr int MSGSIZE = 2048;

// Told of every message once, as it is printed: its frame, its number, the
// text after the frame and, for a line-tagged message, the line. The run
// summary keeps them; the live progress line makes room for them.
using msgwatcher = void (*)(msgkind kind, int number, const char* text, long long line);

// The diagnostics of a run: the shared message buffer and counters, the
// report stream, the version text, the creation time, the file that
// line-tagged messages name and the message watcher.
struct diagstate {
  static constexpr stateslot slot = stateslot::diag;
  char msg[MSGSIZE] = {};
  int errcnt = 0;
  int warncnt = 0;
  FILE* rptfp = nullptr;              // merge report stream; null until the report is opened
  const char* pgm_ver = default_ver;  // until setpgm_ver()
  char ver[64] = {};
  char createtime[64] = {};
  // The line counter of the file being read, for line-tagged messages; the
  // last line of a file closed since, or null before any file.
  const long long* msgline = nullptr;
  long long closedline = 0;
  unsigned long long said = 0;  // messages sent so far, to whatever streams
  msgwatcher watcher = nullptr;
  bool breakkeys = false;  // this run installed the break keys
};
inline diagstate& diagst() { return state<diagstate>(); }
inline char (&msg())[MSGSIZE] { return diagst().msg; }
inline int& errcnt() { return diagst().errcnt; }
inline int& warncnt() { return diagst().warncnt; }
inline FILE*& rptfp() { return diagst().rptfp; }
inline const char*& pgm_ver() { return diagst().pgm_ver; }
inline char (&createtime())[64] { return diagst().createtime; }

// Thrown by errexit; main turns it into the process exit code.
struct exit_request {
  int code;
};

// Restores the break handling and ends the run with `code` (throws exit_request).
[[noreturn]] void errexit(int code);
// Prints "<pgm>: Break detected.\n" and ends with exit code 10.
[[noreturn]] void breakprog();
// Polls the break flag.
inline void chkbreak() {
  if (breakflg) breakprog();
}

// Sets pgm_ver from a version stamp "maker:program:release".
void setpgm_ver(const char* stamp = version_stamp);

// Formats a message into msg like snprintf, but when the result would not fit
// the 2047 characters of msg, the texts of the %s conversions are cut (the
// longest first) so that the whole message, its fixed text and line feeds
// included, fits. Only %s, %c, %d and %% are understood. Returns msg.
char* fitmsg(const char* fmt, ...);
char* vfitmsg(const char* fmt, va_list ap);

// Line-tagged reader messages: "ERROR %d at line %lld: %s" or "WARNING ..."
// on standard output, counted; the text is kept in msg.
void plerror(const char* text, int is_error, int code);
// Line-tagged messages name the lines of the file whose line counter is
// given here (the scanner names the file it starts to read).
void setmsgline(const long long* counter);
// That file is closed: messages keep naming its last line.
void dropmsgline(const long long* counter);

// The word a numbered frame begins with ("ERROR", "Warning", "WARNING",
// "UIERR"); "" for the frames without a number.
const char* msgkindword(msgkind kind);
void setmsgwatch(msgwatcher w);

}  // namespace torvask
