// Program-wide diagnostics, the exit routine and break handling.
#pragma once
#include <csignal>
#include <cstdio>

namespace torvask {

// Program name and version, the run's start time and the break flag.
extern const char* pgm_name;        // "TORVASK"
extern const char* pgm_ver;         // "Beta3.30rk" until setpgm_ver()
extern const char* const version_stamp;  // "Korvane:TORVASK:3.31"
extern char createtime[64];
extern volatile std::sig_atomic_t breakflg;

// Shared message buffer and counters.
constexpr int MSGSIZE = 2048;
extern char msg[MSGSIZE];
extern int errcnt;
extern int warncnt;
extern FILE* rptfp;   // merge report stream; null until the report is opened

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

void setint();
void resetint();
// Sets pgm_ver from a version stamp "maker:program:release".
void setpgm_ver(const char* stamp = version_stamp);

// Numbered error or warning to the report (unless it is stderr) and stdout.
void prerror(const char* text, int iserror, int code);
// "<pgm>: text" on standard output.
void pmsg(const char* text);
// Formats into msg, never overflowing it; returns msg.
char* fmtmsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Puts the diagnostics state back to a fresh run.
void reset_diag();

}  // namespace torvask
