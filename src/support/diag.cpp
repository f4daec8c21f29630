#include "support/diag.h"

#include <cstdarg>
#include <cstring>

#include "support/breakkeys.h"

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

void tobothstreams(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  std::vprintf(fmt, ap);
  if (rptfp && rptfp != stderr) std::vfprintf(rptfp, fmt, again);
  va_end(again);
  va_end(ap);
}

void pmsg(const char* text) { std::printf("%s: %s", pgm_name, text); }

char* fmtmsg(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  return msg;
}

namespace {

// The line counter of the file being read, for line-tagged messages; the
// last line of a file closed since, or null before any file.
const long long* msgline = nullptr;
long long closedline = 0;

}  // namespace

void setmsgline(const long long* counter) { msgline = counter; }

void dropmsgline(const long long* counter) {
  if (!counter || msgline != counter) return;
  closedline = *counter;
  msgline = &closedline;
}

void plerror(const char* text, int is_error, int code) {
  std::printf(is_error ? "ERROR %d at line %lld: %s" : "WARNING %d at line %lld: %s", code, msgline ? *msgline : 0LL,
              text);
  if (is_error)
    ++errcnt;
  else
    ++warncnt;
  if (text != msg) {
    size_t n = strnlen(text, MSGSIZE - 1);
    std::memmove(msg, text, n);
    msg[n] = '\0';
  }
}

char* fitmsg(const char* fmt, ...) {
  struct piece {
    const char* text;
    size_t len;
    size_t give;
    bool cut;  // a %s text, which may be cut
    char small[16];
  };
  constexpr int MAXARGS = 8;
  piece args[MAXARGS];
  int nargs = 0;
  size_t fixed = 0;

  va_list ap;
  va_start(ap, fmt);
  for (const char* f = fmt; *f; ++f) {
    if (*f != '%' || f[1] == '\0') {
      ++fixed;
      continue;
    }
    ++f;
    if (*f == '%') {
      ++fixed;
      continue;
    }
    if (nargs == MAXARGS) break;
    piece& a = args[nargs];
    if (*f == 's') {
      const char* s = va_arg(ap, const char*);
      a.text = s ? s : "(null)";
      a.len = std::strlen(a.text);
      a.cut = true;
    } else if (*f == 'd') {
      int v = va_arg(ap, int);
      int n = std::snprintf(a.small, sizeof a.small, "%d", v);
      a.text = a.small;
      a.len = n > 0 ? static_cast<size_t>(n) : 0;
      a.cut = false;
      fixed += a.len;
    } else if (*f == 'c') {
      a.small[0] = static_cast<char>(va_arg(ap, int));
      a.small[1] = '\0';
      a.text = a.small;
      a.len = 1;
      a.cut = false;
      fixed += 1;
    } else {
      // Not understood: kept as literal text.
      fixed += 2;
      continue;
    }
    a.give = a.len;
    ++nargs;
  }
  va_end(ap);

  // Share the room left by the fixed text among the %s texts, shortest first,
  // so that only texts longer than their share are cut.
  const size_t cap = MSGSIZE - 1;
  size_t room = fixed < cap ? cap - fixed : 0;
  size_t total = 0;
  int ncut = 0;
  for (int i = 0; i < nargs; ++i)
    if (args[i].cut) total += args[i].len, ++ncut;
  if (total > room) {
    bool done[MAXARGS] = {};
    for (int left = ncut; left > 0; --left) {
      int best = -1;
      for (int i = 0; i < nargs; ++i)
        if (args[i].cut && !done[i] && (best < 0 || args[i].len < args[best].len)) best = i;
      size_t share = room / static_cast<size_t>(left);
      args[best].give = args[best].len < share ? args[best].len : share;
      room -= args[best].give;
      done[best] = true;
    }
  }

  size_t out = 0;
  int k = 0;
  for (const char* f = fmt; *f && out < cap; ++f) {
    if (*f != '%' || f[1] == '\0') {
      msg[out++] = *f;
      continue;
    }
    ++f;
    if (*f == '%') {
      msg[out++] = '%';
      continue;
    }
    if ((*f != 's' && *f != 'd' && *f != 'c') || k == nargs) {
      msg[out++] = '%';
      if (out < cap) msg[out++] = *f;
      continue;
    }
    const piece& a = args[k++];
    size_t n = a.give;
    if (n > cap - out) n = cap - out;
    std::memcpy(msg + out, a.text, n);
    out += n;
  }
  msg[out] = '\0';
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
  msgline = nullptr;
  closedline = 0;
}

}  // namespace torvask
