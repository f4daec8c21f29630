// Program-wide diagnostics: the message buffer, the counters, the report
// stream, the exit routine and the break flag. The messages themselves are in
// the catalogue (support/messages.h); call sites print them with say().
#pragma once
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <string>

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

// How messages are printed: PLAIN, each in its own frame ("ERROR 18 at line
// 5: "); GNU, a line-tagged message led by its file and line ("top.qel:5:
// ERROR 18: ") and a message about an instance followed by a line that names it.
enum class msgform : unsigned char { PLAIN, GNU };

// What a watcher is told of a message besides its text.
struct msgwhere {
  long long line;        // the line read, for a line-tagged message; else 0
  const char* file;      // the file of that line; null when not known or not line-tagged
  const void* instance;  // the network of the instance it is about (see msgabout); else null
};

// Told of every message once, as it is printed: its frame, its number, the
// text after the frame and where it belongs. The run summary keeps them; the
// live progress line makes room for them.
using msgwatcher = void (*)(msgkind kind, int number, const char* text, const msgwhere& where);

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
  std::string msgfile;          // the name of that file, as the list of files read shows it
  msgform form = msgform::PLAIN;
  // The instance the messages said now are about (msgabout): its network and
  // how to spell its path; null for none.
  const void* instance = nullptr;
  std::string (*instancepath)(const void*) = nullptr;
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
// given here, and the file by `file` (the scanner names the file it starts
// to read; null when the name is not known).
void setmsgline(const long long* counter, const char* file = nullptr);
// That file is closed: messages keep naming its last line.
void dropmsgline(const long long* counter);

// The word a numbered frame begins with ("ERROR", "Warning", "WARNING",
// "UIERR"); "" for the frames without a number.
const char* msgkindword(msgkind kind);
void setmsgwatch(msgwatcher w);
void setmsgform(msgform form);

// While it lives, the messages said are about one instance: the network of
// that instance, and a function that spells its path (the instance names
// from the top down joined by "/"; empty at the top). With the GNU form each
// such message is followed by "    instance: PATH"; the top level, which has
// no path, gets no such line. The watcher is given the network.
class msgabout {
 public:
  msgabout(const void* instance, std::string (*path)(const void*));
  ~msgabout();
  msgabout(const msgabout&) = delete;
  msgabout& operator=(const msgabout&) = delete;

 private:
  const void* before_;
  std::string (*beforepath_)(const void*);
};

}  // namespace torvask
