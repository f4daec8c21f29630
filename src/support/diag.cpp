#include "support/diag.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "support/breakkeys.h"

namespace torvask {

const char* const pgm_name = "TORVASK";
const char* const version_stamp = "Korvane:TORVASK:3.31";
volatile std::sig_atomic_t breakflg = 0;

void errexit(int code) {
  resetint();
  throw exit_request{code};
}

void breakprog() {
  say(msgs::BREAK);
  errexit(10);
}

void setpgm_ver(const char* stamp) {
  char* ver = diagst().ver;
  const char* p = stamp ? std::strchr(stamp, ':') : nullptr;
  if (p) p = std::strchr(p + 1, ':');
  if (p && p[1] != '\0') {
    std::snprintf(ver, sizeof diagst().ver, "%s", p + 1);
    pgm_ver() = ver;
  } else {
    pgm_ver() = default_ver;
  }
}

namespace {

bool linetagged(msgkind kind) { return kind == msgkind::LINEERR || kind == msgkind::LINEWARN; }

void watch(msgkind kind, int number, const char* text) {
  const diagstate& d = diagst();
  if (!d.watcher) return;
  msgwhere where{0, nullptr, d.instance};
  if (linetagged(kind)) {
    where.line = d.msgline ? *d.msgline : 0LL;
    if (!d.msgfile.empty()) where.file = d.msgfile.c_str();
  }
  d.watcher(kind, number, text, where);
}

// The report copy's stream: none while no report is open, and none when the
// report is standard error, where the console copy already goes.
FILE* reportcopy() { return rptfp() && rptfp() != stderr ? rptfp() : nullptr; }

// The streams of a route, in order; returns how many.
int streamsof(msgroute route, FILE* out[2]) {
  int n = 0;
  auto add = [&](FILE* f) {
    if (f) out[n++] = f;
  };
  switch (route) {
    case msgroute::CONSOLE: add(stdout); break;
    case msgroute::STDERR: add(stderr); break;
    case msgroute::RPT_CON: add(reportcopy()), add(stdout); break;
    case msgroute::CON_RPT: add(stdout), add(reportcopy()); break;
    case msgroute::ERR_RPT: add(stderr), add(reportcopy()); break;
  }
  return n;
}

// One copy of a message, built whole: a stream gets it with one write, so
// that an unbuffered console (standard error, with -f) gets whole messages,
// as from a single printf. Bytes are kept as formatted, a NUL byte included.
class msgcopy {
 public:
  void frame(msgkind kind, int number) {
    const diagstate& d = diagst();
    const long long line = d.msgline ? *d.msgline : 0LL;
    if (d.form == msgform::GNU && linetagged(kind) && !d.msgfile.empty()) {
      add("%s:%lld: %s %d: ", d.msgfile.c_str(), line, msgkindword(kind), number);
      return;
    }
    switch (kind) {
      case msgkind::HEADERR: add(MSGFRAME_HEADERR, number); break;
      case msgkind::HEADWARN: add(MSGFRAME_HEADWARN, number); break;
      case msgkind::LINEERR: add(MSGFRAME_LINEERR, number, line); break;
      case msgkind::LINEWARN: add(MSGFRAME_LINEWARN, number, line); break;
      case msgkind::ERR: add(MSGFRAME_ERR, number); break;
      case msgkind::WARN: add(MSGFRAME_WARN, number); break;
      case msgkind::WARNCAPS: add(MSGFRAME_WARNCAPS, number); break;
      case msgkind::UIERR: add(MSGFRAME_UIERR, number); break;
      case msgkind::PROG: add(MSGFRAME_PROG, pgm_name); break;
      case msgkind::PLAIN:
      case msgkind::CONT: break;
    }
  }
  void text(const char* s) { buf += s; }
  void format(const char* fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, again);
    va_end(again);
    if (n <= 0) return;
    const size_t at = buf.size();
    buf.resize(at + static_cast<size_t>(n) + 1);
    va_copy(again, ap);
    std::vsnprintf(buf.data() + at, static_cast<size_t>(n) + 1, fmt, again);
    va_end(again);
    buf.pop_back();
  }
  // What follows the text: a UIERR message is shown with an empty line after it,
  // and with the GNU form, a message about an instance below the top names it.
  void tail(msgkind kind) {
    if (kind == msgkind::UIERR) buf += '\n';
    const diagstate& d = diagst();
    if (d.form != msgform::GNU || !d.instance || !d.instancepath) return;
    const std::string path = d.instancepath(d.instance);
    if (!path.empty()) buf += "    instance: " + path + "\n";
  }
  const std::string& str() const { return buf; }
  void write(FILE* f) const { std::fwrite(buf.data(), 1, buf.size(), f); }

 private:
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    format(fmt, ap);
    va_end(ap);
  }
  std::string buf;
};

// The copy to every stream of a route, in order.
void sendcopy(const msgcopy& copy, msgroute route) {
  ++diagst().said;
  FILE* out[2];
  const int n = streamsof(route, out);
  for (int i = 0; i < n; ++i) {
    // What standard output holds so far is shown first, so that a log that
    // takes both streams keeps the order the lines were printed in.
    if (out[i] == stderr) std::fflush(stdout);
    copy.write(out[i]);
  }
}

void bump(msgcount count) {
  if (count == msgcount::ERRCNT) ++errcnt();
  if (count == msgcount::WARNCNT) ++warncnt();
}

// A line-tagged text stays in msg, where ERROR 230 finds the last one.
void keepline(msgkind kind, const char* text) {
  if ((kind != msgkind::LINEERR && kind != msgkind::LINEWARN) || text == msg()) return;
  size_t n = strnlen(text, MSGSIZE - 1);
  std::memmove(msg(), text, n);
  msg()[n] = '\0';
}

// A composed text to the streams of a route, each copy under its frame.
void deliver(msgkind kind, int number, msgroute route, const char* text, bool framed = true) {
  if (diagst().watcher) {
    // A text that carries its frame is shown to the watcher without it.
    const char* after = framed ? nullptr : std::strstr(text, ": ");
    watch(kind, number, after ? after + 2 : text);
  }
  msgcopy copy;
  if (framed) copy.frame(kind, number);
  copy.text(text);
  copy.tail(kind);
  sendcopy(copy, route);
}

}  // namespace

const msgrow* findmsg(msgkind kind, int number) {
  for (const msgrow& r : msgtable)
    if (r.kind == kind && r.number == number) return &r;
  return nullptr;
}

void sendtext(msgid id, const char* text, bool framed) {
  const msgrow& r = msgof(id);
  deliver(r.kind, r.number, r.route, text, framed);
  bump(r.count);
  keepline(r.kind, text);
}

void sendmsg(msgid id, const char* fmt, ...) {
  const msgrow& r = msgof(id);
  va_list ap;
  va_start(ap, fmt);
  if (r.buf == msgbuf::MSGBUF) {
    vfitmsg(fmt, ap);
    va_end(ap);
    sendtext(id, msg());
    return;
  }
  if (diagst().watcher) {
    msgcopy bare;
    bare.format(fmt, ap);
    watch(r.kind, r.number, bare.str().c_str());
  }
  msgcopy copy;
  copy.frame(r.kind, r.number);
  copy.format(fmt, ap);
  copy.tail(r.kind);
  sendcopy(copy, r.route);
  va_end(ap);
  bump(r.count);
}

const char* msgkindword(msgkind kind) {
  switch (kind) {
    case msgkind::HEADERR:
    case msgkind::LINEERR:
    case msgkind::ERR: return "ERROR";
    case msgkind::HEADWARN:
    case msgkind::WARN: return "Warning";
    case msgkind::LINEWARN:
    case msgkind::WARNCAPS: return "WARNING";
    case msgkind::UIERR: return "UIERR";
    case msgkind::PROG:
    case msgkind::PLAIN:
    case msgkind::CONT: break;
  }
  return "";
}

void setmsgwatch(msgwatcher w) { diagst().watcher = w; }

void setmsgform(msgform form) { diagst().form = form; }

msgabout::msgabout(const void* instance, std::string (*path)(const void*))
    : before_(diagst().instance), beforepath_(diagst().instancepath) {
  diagst().instance = instance;
  diagst().instancepath = path;
}

msgabout::~msgabout() {
  diagst().instance = before_;
  diagst().instancepath = beforepath_;
}

void setmsgline(const long long* counter, const char* file) {
  diagst().msgline = counter;
  diagst().msgfile = file ? file : "";
}

void dropmsgline(const long long* counter) {
  if (!counter || diagst().msgline != counter) return;
  diagst().closedline = *counter;
  diagst().msgline = &diagst().closedline;
}

void plerror(const char* text, int is_error, int code) {
  const msgkind kind = is_error ? msgkind::LINEERR : msgkind::LINEWARN;
  deliver(kind, code, msgroute::CONSOLE, text);
  bump(is_error ? msgcount::ERRCNT : msgcount::WARNCNT);
  keepline(kind, text);
}

char* fitmsg(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfitmsg(fmt, ap);
  va_end(ap);
  return msg();
}

char* vfitmsg(const char* fmt, va_list ap) {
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
      msg()[out++] = *f;
      continue;
    }
    ++f;
    if (*f == '%') {
      msg()[out++] = '%';
      continue;
    }
    if ((*f != 's' && *f != 'd' && *f != 'c') || k == nargs) {
      msg()[out++] = '%';
      if (out < cap) msg()[out++] = *f;
      continue;
    }
    const piece& a = args[k++];
    size_t n = a.give;
    if (n > cap - out) n = cap - out;
    std::memcpy(msg() + out, a.text, n);
    out += n;
  }
  msg()[out] = '\0';
  return msg();
}

}  // namespace torvask
