// File names split into drive, path, base name and extension. Both '/' and '\'
// separate directories; a stored path always ends with one of them.
#include "support/xfn.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "support/aloc.h"
#include "support/sysunix.h"

namespace torvask {

namespace {

// Both separators count because names are stored as typed; only hostpath turns '\' into '/'.
inline bool issep(char c) { return c == '/' || c == '\\'; }

// A new text from xdmem: text[0..n) followed by `suffix` (0 for none), or
// with `prefix` in front.
char* make_text(const char* text, std::size_t n, char prefix, char suffix) {
  std::size_t total = n + (prefix ? 1 : 0) + (suffix ? 1 : 0);
  void* p;
  xdmem(&p, static_cast<unsigned>(total + 1), 1);
  char* s = static_cast<char*>(p);
  char* at = s;
  if (prefix) *at++ = prefix;
  // With n of 0 the text is never read.
  if (n) std::memcpy(at, text, n);
  at += n;
  if (suffix) *at++ = suffix;
  *at = '\0';
  return s;
}

// The new text is stored before the old one is released. The setters build it with make_text
// first, so they may be given the field's own current text.
void replace(char** field, char* text) {
  char* old = *field;
  *field = text;
  xfmem(old);
}

}  // namespace

void xfn_make(xfn** x) {
  void* p;
  xdmem(&p, 1, sizeof(xfn));
  *x = static_cast<xfn*>(p);
  xfn_init(*x);
}

// Each field's old text is released here, so the four pointers must already hold something that
// xfmem can take; a record with indeterminate pointers must not be passed.
void xfn_init(xfn* x) {
  if (!x) return;
  replace(&x->drive, make_text("", 0, 0, 0));
  replace(&x->path, make_text("", 0, 0, 0));
  replace(&x->base, make_text("", 0, 0, 0));
  replace(&x->ext, make_text("", 0, 0, 0));
  x->hasdrive = x->haspath = x->hasbase = x->hasext = x->relpath = 0;
}

void xfn_free(xfn* x) {
  if (!x) return;
  // The texts go before the record, since their pointers are read from it.
  xfmem(x->drive);
  xfmem(x->path);
  xfmem(x->base);
  xfmem(x->ext);
  xfmem(x);
}

// The index just past the last ':', or 0 without one: "C:\lib\a.cir" gives 2.
int xfn_gpath(const char* name) {
  const char* colon = name ? std::strrchr(name, ':') : nullptr;
  return colon ? static_cast<int>(colon - name) + 1 : 0;
}

int xfn_gbase(const char* name) {
  if (!name) return 0;
  int at = 0;
  for (int i = 0; name[i]; ++i)
    if (name[i] == '/' || name[i] == ':' || name[i] == '\\') at = i + 1;
  return at;
}

// The last separator is kept: "lib/a.cir" gives "lib/", and a bare name gives an empty text.
std::string dirpart(const char* name) {
  return name ? std::string(name, static_cast<std::size_t>(xfn_gbase(name))) : std::string();
}

bool samefilename(const char* a, const char* b) {
  if (!a || !b) return false;
  const std::string ha = hostpath(a);
  const std::string hb = hostpath(b);
  if (ha == hb) return true;
  const std::string da = dirpart(ha.c_str());
  const std::string db = dirpart(hb.c_str());
  // The last components must match exactly, so two differently named links to one file count as
  // different. Only the directories are then compared by device and inode, which lets the file
  // itself be absent.
  if (ha.compare(da.size(), std::string::npos, hb, db.size(), std::string::npos) != 0) return false;
  struct stat sa, sb;
  return ::stat(da.empty() ? "." : da.c_str(), &sa) == 0 &&
         ::stat(db.empty() ? "." : db.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The scan stops at a separator, so a dot in a directory name is not taken: "a.b/c" gives 5, its
// length. Returning the length makes name + result an empty text when there is no extension.
int xfn_gext(const char* name) {
  if (!name) return 0;
  int n = static_cast<int>(std::strlen(name));
  for (int i = n - 1; i >= 0; --i) {
    char c = name[i];
    if (c == '.') return i;
    if (c == '/' || c == ':' || c == '\\') break;
  }
  return n;
}

void xfn_set(xfn* x, const char* name) {
  if (!x) return;
  // The name may be one of x's own texts, which xfn_init releases.
  std::string copy = name ? name : "";
  name = copy.c_str();
  xfn_init(x);
  // The cuts satisfy p <= b <= e, as a colon also ends a directory part and the extension search
  // never crosses a separator; the unsigned lengths below therefore cannot wrap. "C:\lib\a.cir"
  // gives p 2, b 7, e 8: "C:", "\lib\", "a", ".cir".
  int e = xfn_gext(name);
  int b = xfn_gbase(name);
  int p = xfn_gpath(name);
  char* drive = make_text(name, static_cast<std::size_t>(p), 0, 0);
  char* path = make_text(name + p, static_cast<std::size_t>(b - p), 0, 0);
  char* base = make_text(name + b, static_cast<std::size_t>(e - b), 0, 0);
  xfn_sdrive(x, drive);
  xfn_spath(x, path);
  xfn_sbase(x, base);
  xfn_sext(x, name + e);
  // The setters stored copies, so these slices are still owned here.
  xfmem(drive);
  xfmem(path);
  xfmem(base);
}

// Plain joining is enough because the stored parts carry their own ':', separator and '.'. The
// caller releases the result with xfmem; a null x gives an empty text.
void xfn_get(const xfn* x, char** out) {
  if (!out) return;
  const char* parts[4] = {x ? x->drive : "", x ? x->path : "", x ? x->base : "", x ? x->ext : ""};
  std::size_t n = 0;
  for (const char* s : parts) n += s ? std::strlen(s) : 0;
  void* p;
  xdmem(&p, static_cast<unsigned>(n + 1), 1);
  char* at = static_cast<char*>(p);
  for (const char* s : parts) {
    if (!s) continue;
    std::size_t k = std::strlen(s);
    std::memcpy(at, s, k);
    at += k;
  }
  *at = '\0';
  *out = static_cast<char*>(p);
}

void xfn_sdrive(xfn* x, const char* text) {
  if (!x) return;
  if (!text || !*text) {
    x->hasdrive = 0;
    replace(&x->drive, make_text("", 0, 0, 0));
    return;
  }
  std::size_t n = std::strlen(text);
  x->hasdrive = 1;
  replace(&x->drive, make_text(text, n, 0, text[n - 1] == ':' ? 0 : ':'));
}

void xfn_spath(xfn* x, const char* text) {
  if (!x) return;
  if (!text || !*text) {
    x->haspath = 0;
    x->relpath = 0;
    replace(&x->path, make_text("", 0, 0, 0));
    return;
  }
  std::size_t n = std::strlen(text);
  x->haspath = 1;
  // Judged without the drive: "C:lib" has a drive and still a relative path.
  x->relpath = issep(text[0]) ? 0 : 1;
  replace(&x->path, make_text(text, n, 0, issep(text[n - 1]) ? 0 : '/'));
}

void xfn_sbase(xfn* x, const char* text) {
  if (!x) return;
  if (!text || !*text) {
    x->hasbase = 0;
    replace(&x->base, make_text("", 0, 0, 0));
    return;
  }
  x->hasbase = 1;
  replace(&x->base, make_text(text, std::strlen(text), 0, 0));
}

void xfn_sext(xfn* x, const char* text) {
  if (!x) return;
  if (!text || !*text) {
    x->hasext = 0;
    replace(&x->ext, make_text("", 0, 0, 0));
    return;
  }
  // A lone "." counts as an extension, so for "a." ui_chkfn_ckext does not fill in its default.
  x->hasext = 1;
  replace(&x->ext, make_text(text, std::strlen(text), text[0] == '.' ? 0 : '.', 0));
}

}  // namespace torvask
