// Record scanner of the netlist reader.
//
// The whole input sits in one buffer that ends in a NUL sentinel; every reader
// walks it with a cursor and a 256-entry class table, so no field costs an
// allocation or a library call per character. A line feed is never consumed by
// a field reader (it acts as the pushed-back character): only nextrec moves past
// it and counts the line.
//
// NUL bytes inside the input are dropped wherever they occur, exactly like
// carriage returns: fields are C strings, and a stored NUL would silently hide
// the rest of a field or message. The sentinel NUL at data[len] is told apart
// from such bytes by its position.
#include "reader/netparse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reader/cfgorder.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/inputfiles.h"
#include "support/messages.h"
#include "support/sysunix.h"
#include "support/xstr.h"

namespace torvask {

namespace {

constexpr int FIELDMAX = FIELDSIZE - 1;  // 2047 stored characters at most

enum : unsigned char { C_ORD = 0, C_BLANK, C_DROP, C_LF, C_COMMA, C_NUL };

struct classtable {
  unsigned char c[256];
  constexpr explicit classtable(bool comma_ends) : c{} {
    for (int i = 0; i < 256; ++i) c[i] = C_ORD;
    c[static_cast<unsigned char>(' ')] = C_BLANK;
    c[static_cast<unsigned char>('\t')] = C_BLANK;
    c[static_cast<unsigned char>('\r')] = C_DROP;
    c[static_cast<unsigned char>('\n')] = C_LF;
    c[0] = C_NUL;
    if (comma_ends) c[static_cast<unsigned char>(',')] = C_COMMA;
  }
};

constexpr classtable comma_classes(true);
constexpr classtable line_classes(false);

enum fieldend { END_EOF, END_LF, END_COMMA };

qelfile* openfiles = nullptr;  // every record not yet closed

qelfile* makeqel(char* data, size_t len) {
  qelfile* fp = static_cast<qelfile*>(std::malloc(sizeof(qelfile)));
  if (!fp) {
    std::free(data);
    aloc_error(1, sizeof(qelfile));
    errexit(3);
  }
  data[len] = '\0';
  fp->data = data;
  fp->len = len;
  fp->pos = 0;
  fp->linenum = 0;
  fp->ateof = 0;
  fp->field[0] = '\0';
  fp->prev = nullptr;
  fp->next = openfiles;
  if (openfiles) openfiles->prev = fp;
  openfiles = fp;
  return fp;
}

// Closes a descriptor on every way out of qelopen, a fatal stop included.
struct fdcloser {
  int fd;
  ~fdcloser() {
    if (fd >= 0) ::close(fd);
  }
};

char* allocdata(size_t size) {
  char* data = static_cast<char*>(std::malloc(size));
  if (!data) {
    aloc_error(1, static_cast<unsigned>(size > 0xffffffffu ? 0xffffffffu : size));
    errexit(3);
  }
  return data;
}

// The common field reader: comma-separated mode (comma_ends) or rest of line.
char* getfield(qelfile* fp, bool comma_ends) {
  const unsigned char* cls = comma_ends ? comma_classes.c : line_classes.c;
  char* const base = fp->data;
  const char* const end = base + fp->len;
  const char* p = base + fp->pos;
  char* const field = fp->field;
  int count = 0;    // characters stored
  int textlen = 0;  // length up to the last non-blank one
  fieldend ended;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    switch (cls[c]) {
      case C_ORD:
        // Runs of ordinary characters are copied in one tight loop.
        do {
          field[count++] = static_cast<char>(c);
          c = static_cast<unsigned char>(*++p);
        } while (cls[c] == C_ORD && count < FIELDMAX);
        textlen = count;
        break;
      case C_BLANK:
        ++p;
        if (count == 0) continue;
        field[count++] = ' ';
        break;
      case C_DROP:
        ++p;
        continue;
      case C_NUL:
        if (p >= end) {
          ended = END_EOF;
          goto done;
        }
        ++p;
        continue;
      case C_LF:
        ended = END_LF;
        goto done;
      default:  // C_COMMA
        ++p;
        ended = END_COMMA;
        goto done;
    }
    if (count == FIELDMAX) {
      fp->pos = static_cast<size_t>(p - base);
      say(msgs::E1_FIELD_LONG);
      // Drop the rest up to the separator; a comma is consumed, a line feed is not.
      for (;;) {
        unsigned char d = static_cast<unsigned char>(*p);
        if (d == '\n') {
          ended = END_LF;
          break;
        }
        if (d == '\0' && p >= end) {
          ended = END_EOF;
          break;
        }
        ++p;
        if (d == ',' && comma_ends) {
          ended = END_COMMA;
          break;
        }
      }
      break;
    }
  }
done:
  fp->pos = static_cast<size_t>(p - base);
  if (textlen == 0) {
    if (ended != END_COMMA) return nullptr;
    field[0] = '\0';
    return field;
  }
  field[textlen] = '\0';
  return field;
}

struct keyword {
  const char* name;
  unsigned char len;
  signed char code;
};

// In the order in which record keywords are tried.
constexpr keyword keywords[] = {
    {"PIN", 3, R_PIN},       {"SYM", 3, R_SYM},       {"END", 3, R_END},
    {"EXT", 3, R_EXT},       {"SIG", 3, R_SIG},       {"PWR", 3, R_PWR},
    {"SETUP", 5, R_SETUP},   {"PULSE", 5, R_PULSE},   {"CFG", 3, R_CFG},
    {"HIER", 4, R_HIER},     {"HIERG", 5, R_HIERG},   {"USER", 4, R_USER},
    {"PROG", 4, R_PROG},     {"MODEL", 5, R_MODEL},   {"ENDMOD", 6, R_ENDMOD},
    {"ZEBNET", 6, R_ZEBNET}, {"PART", 4, R_PART},     {"BUS", 3, R_BUS},
    {"EOF", 3, R_EOF},
};

// The record code of a keyword (equality ignoring ASCII letter case, which is
// what name comparison equality means), or R_UNKNOWN.
int kwcode(const char* f) {
  char up[8];
  size_t n = 0;
  for (; f[n]; ++n) {
    if (n >= 6) return R_UNKNOWN;
    up[n] = upper(f[n]);
  }
  for (const keyword& k : keywords)
    if (k.len == n && std::memcmp(k.name, up, n) == 0) return k.code;
  return R_UNKNOWN;
}

}  // namespace

qelfile* qelfromtext(const char* text, size_t len) {
  char* data = allocdata(len + 1);
  if (len) std::memcpy(data, text, len);
  return makeqel(data, len);
}

qelfile* qelfromtext(const char* text) { return qelfromtext(text, text ? std::strlen(text) : 0); }

qelfile* qelopen(const char* name) {
  if (!name) return nullptr;
  std::string path = hostpath(name);
  // Only a regular file is a netlist: a FIFO would block the open or the read,
  // and a device may never end, so neither is opened at all. O_NONBLOCK keeps
  // the open from waiting should a FIFO take the name after the check.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  fdcloser in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) return nullptr;
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  noteinput(st.st_dev, st.st_ino);  // the output must never replace it
  size_t cap = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 65536;
  char* data = allocdata(cap + 1);
  size_t len = 0;
  for (;;) {
    if (len == cap) {
      size_t ncap = cap * 2;
      char* grown = static_cast<char*>(std::realloc(data, ncap + 1));
      if (!grown) {
        std::free(data);
        aloc_error(1, static_cast<unsigned>(ncap > 0xffffffffu ? 0xffffffffu : ncap));
        errexit(3);
      }
      data = grown;
      cap = ncap;
    }
    ssize_t got = ::read(in.fd, data + len, cap - len);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::free(data);
      return nullptr;
    }
    if (got == 0) break;
    len += static_cast<size_t>(got);
  }
  return makeqel(data, len);
}

void qelclose(qelfile* fp) {
  if (!fp) return;
  dropmsgline(&fp->linenum);
  if (fp->prev)
    fp->prev->next = fp->next;
  else
    openfiles = fp->next;
  if (fp->next) fp->next->prev = fp->prev;
  std::free(fp->data);
  std::free(fp);
}

void qelcloseall() {
  while (openfiles) qelclose(openfiles);
}

size_t qelopencount() {
  size_t n = 0;
  for (qelfile* f = openfiles; f; f = f->next) ++n;
  return n;
}

void scanner_start(qelfile* fp) {
  fp->linenum = 1;
  fp->ateof = 0;
  setmsgline(&fp->linenum);
}

void reset_scanner() { qelcloseall(); }

char* nextfield(qelfile* fp) { return getfield(fp, true); }

char* lastfield(qelfile* fp) { return getfield(fp, false); }

int nextrec(qelfile* fp) {
  if (fp->ateof) return -1;
  char* const base = fp->data;
  const char* const end = base + fp->len;
  const char* p = base + fp->pos;
  int n = 0;
  bool atlf = false;
  for (;;) {
    char c = *p;
    if (c == '\n') {
      ++p;
      atlf = true;
      break;
    }
    if (c == '\0' && p >= end) break;
    ++p;
    if (c == '\r' || c == '\0') continue;
    if (n < FIELDMAX) fp->field[n++] = c;
  }
  if (n > 0) {
    fp->field[n] = '\0';
    say(msgs::W11_INPUT_IGNORED, fp->field);
  }
  if (atlf) ++fp->linenum;
  for (;;) {
    char c = *p;
    if (c == '\n') {
      ++fp->linenum;
      ++p;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++p;
    } else if (c == '\0') {
      if (p >= end) {
        fp->ateof = 1;
        break;
      }
      ++p;
    } else {
      break;
    }
  }
  fp->pos = static_cast<size_t>(p - base);
  return 0;
}

int rectype(qelfile* fp) {
  for (;;) {
    char* f = nextfield(fp);
    if (!f || !*f) {
      lastfield(fp);
      if (nextrec(fp) == -1) return R_UNKNOWN;
      continue;
    }
    int code = kwcode(f);
    if (code != R_UNKNOWN) return code;
    say(msgs::E10_UNKNOWN_RECORD, f);
    lastfield(fp);
    return R_UNKNOWN;
  }
}

bool numcheck(const char* text) {
  for (size_t i = 0; text[i]; ++i) {
    char c = text[i];
    if (isdigitc(c) || c == '.') continue;
    if (i == 0 && (c == '+' || c == '-')) continue;
    return false;
  }
  return true;
}

double decval(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (isdigitc(*p)) ++p;
  bool any = p > digits;
  if (*p == '.') {
    const char* frac = ++p;
    while (isdigitc(*p)) ++p;
    any = any || p > frac;
  }
  if (!any) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (isdigitc(*q)) {
      while (isdigitc(*q)) ++q;
      p = q;
    }
  }
  // The prefix is a plain decimal number, so the C conversion reads exactly it.
  size_t n = static_cast<size_t>(p - text);
  char small[128];
  if (n < sizeof small) {
    std::memcpy(small, text, n);
    small[n] = '\0';
    return std::strtod(small, nullptr);
  }
  std::string copy(text, n);
  return std::strtod(copy.c_str(), nullptr);
}

int intval(const char* text) {
  if (!text) return 0;
  const char* p = text;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  unsigned v = 0;
  while (isdigitc(*p)) v = v * 10u + static_cast<unsigned>(*p++ - '0');
  if (neg) v = 0u - v;
  return static_cast<int>(v);
}

float tofloat(double value) {
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

int intfield(qelfile* fp, int* value) {
  *value = 0;
  char* f = nextfield(fp);
  if (!f || !*f) return 1;
  return ctoi(f, value) != 0 ? -1 : 0;
}

int floatfield(qelfile* fp, double* value) {
  char* f = nextfield(fp);
  if (!f || !*f) return 1;
  if (!numcheck(f)) return -1;
  *value = decval(f);
  return 0;
}

int dlyfield(qelfile* fp, double* min, double* max) {
  *min = 0.0;
  *max = 0.0;
  char* f = nextfield(fp);
  if (!f || !*f) return 1;
  char* maxpart = nullptr;
  char* colon = std::strchr(f, ':');
  if (colon) {
    char* q = colon;
    *q = '\0';
    while (q > f && q[-1] == ' ') *--q = '\0';
    maxpart = colon + 1;
    while (*maxpart == ' ') ++maxpart;
  }
  if (!numcheck(f)) return -1;
  *min = decval(f);
  if (maxpart && *maxpart) {
    if (!numcheck(maxpart)) return -1;
    *max = decval(maxpart);
  } else {
    *max = *min;
  }
  return 0;
}

int charfield(qelfile* fp, char* c) {
  *c = '\0';
  char* f = nextfield(fp);
  if (!f || !*f) return 1;
  *c = f[0];
  return f[1] ? -1 : 0;
}

int parmfield(qelfile* fp, char** name, char** value, int* excl) {
  *name = nullptr;
  *value = nullptr;
  char* f;
  do {
    f = nextfield(fp);
  } while (f && !*f);
  if (!f) return 0;
  char* p = f;
  char* nameend = f;
  for (; *p && *p != '=' && *p != '>'; ++p) {
    if (*p == '<')
      nameend = p;
    else if (*p != ' ' && *p != '\t')
      nameend = p + 1;
  }
  if (*p) {
    *excl = (*p == '>') ? 1 : 0;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) *value = p;
  }
  *nameend = '\0';
  *name = f;
  return 1;
}

float getdutycycle(const char* kind, const char* objname, char* value, int* in_ns) {
  *in_ns = 0;
  if (!value) return -1.0f;
  for (size_t i = 0; value[i]; ++i) {
    char c = value[i];
    if (isdigitc(c) || c == '.' || (i == 0 && (c == '+' || c == '-'))) continue;
    if (c == 'n' || c == 'N') {
      *in_ns = 1;
    } else {
      say(msgs::W30_DUTY_VALUE, kind ? kind : "", objname ? objname : "", value);
    }
    value[i] = '\0';
    break;
  }
  return tofloat(decval(value));
}

}  // namespace torvask
