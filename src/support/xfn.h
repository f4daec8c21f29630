// Split file names and the checks of user-given file names (UIERR messages).
#pragma once
#include <string>

namespace torvask {

struct xfn {
  unsigned hasdrive : 1;
  unsigned haspath : 1;
  unsigned hasbase : 1;
  unsigned hasext : 1;
  unsigned relpath : 1;
  char* drive;
  char* path;
  char* base;
  char* ext;
};

enum {
  UI_OK = 0,
  UI_BADEXT = -1001,
  UI_NOTFOUND = -1002,
  UI_NOACCESS = -1003,
  UI_EXISTS = -1004,
  UI_ISDIR = -1005,
  UI_NOMEM = -1006,
};

// What a checked name is for (the mode of ui_chkfn).
enum {
  UI_FORREAD = 1,   // an input: it must exist and be readable
  UI_FORWRITE = 2,  // an output: a name that exists gives UI_EXISTS
};

void xfn_make(xfn** x);
void xfn_init(xfn* x);
void xfn_free(xfn* x);
void xfn_set(xfn* x, const char* name);
void xfn_get(const xfn* x, char** out);  // new text from xdmem; release with xfmem
void xfn_sdrive(xfn* x, const char* text);
void xfn_spath(xfn* x, const char* text);
void xfn_sbase(xfn* x, const char* text);
void xfn_sext(xfn* x, const char* text);
int xfn_gpath(const char* name);
int xfn_gbase(const char* name);
int xfn_gext(const char* name);
// The directory part of a name: up to and including its last '/', ':' or '\'
// ("" when it has none).
std::string dirpart(const char* name);
// Whether two names name one file, or would once it exists: the same text, or
// the same last component in the same directory however that directory is
// spelled.
bool samefilename(const char* a, const char* b);

int ui_chkfn_ckext(const char* name, const char* ext, int mode, xfn** x, int strict);
int ui_chkfn(const char* name, const char* ext, int mode, xfn** x);
int ui_xfn_make(xfn** x);
// The message of a check result (a UIERR code, either sign) composed into an
// xmem text that the caller frees; ext is the required extension.
int ui_emsg(const char* ext, const xfn* x, int code, char** text);
// Shows the message of a check result on the console.
void ui_showmsg(const char* ext, const xfn* x, int code);

}  // namespace torvask
