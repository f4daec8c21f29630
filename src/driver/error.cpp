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

static bool int_installed = false;
static struct sigaction old_sigint;

static void onbreak(int) { breakflg = 1; }

void setint() {
  if (int_installed) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onbreak;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &old_sigint);
  int_installed = true;
}

void resetint() {
  if (!int_installed) return;
  sigaction(SIGINT, &old_sigint, nullptr);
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
