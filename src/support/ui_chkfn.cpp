// Checks of file names given by the user: extension, existence, access.
#include <cerrno>
#include <cstdio>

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
  errno = 0;
  FILE* fp = std::fopen(host.c_str(), "r");
  int err = errno;
  if (fp) std::fclose(fp);
  if (mode == 1) {
    if (fp) return UI_OK;
    if (err == ENOENT || err == ENOTDIR) return UI_NOTFOUND;
    if (err == EACCES) return UI_NOACCESS;
    return UI_OK;
  }
  if (fp || err == EACCES) return UI_EXISTS;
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
