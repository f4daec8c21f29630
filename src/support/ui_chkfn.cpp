// Checks of file names given by the user: extension, existence, access.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/aloc.h"
#include "support/sysunix.h"
#include "support/xfn.h"
#include "support/xstr.h"

namespace torvask {

int ui_xfn_make(xfn** x) {
  void* p;
  xrmem(&p, 1, sizeof(xfn));
  if (!p) {
    *x = nullptr;
    return UI_NOMEM;
  }
  xfn* r = static_cast<xfn*>(p);
  char** texts[4] = {&r->drive, &r->path, &r->base, &r->ext};
  for (char** t : texts) {
    void* e;
    xrmem(&e, 1, 1);
    if (!e) {
      xfn_free(r);
      *x = nullptr;
      return UI_NOMEM;
    }
    *t = static_cast<char*>(e);
  }
  *x = r;
  return UI_OK;
}

namespace {

int check(const char* name, const char* ext, int mode, xfn* x, int strict) {
  xfn_set(x, name);
  if (x->hasext) {
    if (strict && fstrcmp(x->ext, ext) != 0) return UI_BADEXT;
  } else {
    xfn_sext(x, ext);
  }
  char* full;
  xfn_get(x, &full);
  std::string host = hostpath(full);
  xfmem(full);
  if (isdir(host.c_str())) return UI_ISDIR;
  // Existence and access are learnt from the file's status, never by opening
  // it: opening a FIFO would wait for a writer.
  struct stat st;
  bool found = ::stat(host.c_str(), &st) == 0;
  int err = found ? 0 : errno;
  if (mode == UI_FORREAD) {
    if (found) {
      bool denied = faccessat(AT_FDCWD, host.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES;
      return denied ? UI_NOACCESS : UI_OK;
    }
    if (err == ENOENT || err == ENOTDIR) return UI_NOTFOUND;
    if (err == EACCES) return UI_NOACCESS;
    return UI_OK;
  }
  // A name that exists, or one in a directory that may not be searched.
  if (found || err == EACCES) return UI_EXISTS;
  return UI_OK;
}

}  // namespace

int ui_chkfn_ckext(const char* name, const char* ext, int mode, xfn** out, int strict) {
  xfn* x;
  if (ui_xfn_make(&x) != UI_OK) {
    if (out) *out = nullptr;
    return UI_NOMEM;
  }
  int code = check(name, ext, mode, x, strict);
  if (out)
    *out = x;
  else
    xfn_free(x);
  return code;
}

int ui_chkfn(const char* name, const char* ext, int mode, xfn** x) {
  return ui_chkfn_ckext(name, ext, mode, x, 1);
}

}  // namespace torvask
