#include "driver/error.h"

#include <cstdarg>
#include <cstring>

namespace torvask {

const char* pgm_name = "TORVASK";
static const char* const default_ver = "Beta3.30rk";
const char* pgm_ver = default_ver;
const char* const version_stamp = "Korvane:TORVASK:3.31";
char createtime[64];
volatile std::sig_atomic_t breakflg = 0;

char msg[MSGSIZE];
int errcnt = 0;
int warncnt = 0;
FILE* rptfp = nullptr;

namespace {

// The break keys only set the flag, which the run polls. A file-size limit
// and a reader that went away are ignored for the run: they then show as a
// failed write, which the disk check reports, instead of a silent death.
struct runsignal {
  int sig;
  bool breakkey;
};
constexpr runsignal runsignals[] = {
    {SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGXFSZ, false}, {SIGPIPE, false}};
constexpr int nsignals = sizeof runsignals / sizeof runsignals[0];

bool int_installed = false;
struct sigaction saved[nsignals];

void onbreak(int) { breakflg = 1; }

}  // namespace

void setint() {
  if (int_installed) return;
  struct sigaction onkey;
  std::memset(&onkey, 0, sizeof onkey);
  onkey.sa_handler = onbreak;
  sigemptyset(&onkey.sa_mask);
  // A write that waits (a full pipe) goes on after the key; failing it would
  // turn a break into a write error.
  onkey.sa_flags = SA_RESTART;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < nsignals; ++i) {
    const runsignal& r = runsignals[i];
    sigaction(r.sig, nullptr, &saved[i]);
    // A run started to outlive its terminal (nohup) keeps ignoring a hangup.
    if (r.sig == SIGHUP && saved[i].sa_handler == SIG_IGN) continue;
    sigaction(r.sig, r.breakkey ? &onkey : &ignore, nullptr);
  }
  int_installed = true;
}

void resetint() {
  if (!int_installed) return;
  for (int i = 0; i < nsignals; ++i) sigaction(runsignals[i].sig, &saved[i], nullptr);
  int_installed = false;
}

void errexit(int code) {
  resetint();
  throw exit_request{code};
}

void breakprog() {
  std::printf("%s: Break detected.\n", pgm_name);
  errexit(10);
}

void setpgm_ver(const char* stamp) {
  static char ver[64];
  const char* p = stamp ? std::strchr(stamp, ':') : nullptr;
  if (p) p = std::strchr(p + 1, ':');
  if (p && p[1] != '\0') {
    std::snprintf(ver, sizeof ver, "%s", p + 1);
    pgm_ver = ver;
  } else {
    pgm_ver = default_ver;
  }
}

void prerror(const char* text, int iserror, int code) {
  const char* head = iserror ? "ERROR %d:\n" : "Warning %d:\n";
  if (rptfp && rptfp != stderr) {
    std::fprintf(rptfp, head, code);
    std::fprintf(rptfp, "    %s", text);
  }
  std::printf(head, code);
  std::printf("    %s", text);
  if (iserror) ++errcnt;
}

void pmsg(const char* text) { std::printf("%s: %s", pgm_name, text); }

char* fmtmsg(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  return msg;
}

void reset_diag() {
  resetint();
  pgm_ver = default_ver;
  createtime[0] = '\0';
  breakflg = 0;
  msg[0] = '\0';
  errcnt = 0;
  warncnt = 0;
  rptfp = nullptr;
}

}  // namespace torvask
