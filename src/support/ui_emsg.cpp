// The UIERR messages of the file-name checks; their texts are in the catalogue.
#include <cstdlib>
#include <string>

#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xfn.h"

namespace torvask {

namespace {

// The whole message into a new xmem text; null when memory runs out.
template <class M, class... A>
char* compose(M m, A... a) {
  const int n = msgformat(m, nullptr, 0, a...);
  void* p;
  xrmem(&p, static_cast<unsigned>(n > 0 ? n + 1 : 1), 1);
  if (!p) return nullptr;
  char* s = static_cast<char*>(p);
  if (n > 0) msgformat(m, s, static_cast<std::size_t>(n) + 1, a...);
  return s;
}

}  // namespace

int ui_emsg(const char* ext, const xfn* x, int code, char** text) {
  const int num = std::abs(code);
  // The full name, drive + path + base + extension, as the program holds it.
  std::string full;
  if (x) {
    const char* parts[4] = {x->drive, x->path, x->base, x->ext};
    for (const char* s : parts)
      if (s) full += s;
  }
  const char* name = full.c_str();
  if (!ext) ext = "";
  char* s;
  switch (num) {
    case 1001: s = compose(msgs::U1001_EXTENSION, num, name, ext); break;
    case 1002: s = compose(msgs::U1002_NOT_FOUND, num, name); break;
    case 1003: s = compose(msgs::U1003_NO_ACCESS, num, name); break;
    case 1004: s = compose(msgs::U1004_EXISTS, num, name); break;
    case 1005: s = compose(msgs::U1005_DIRECTORY, num, name); break;
    case 1006: s = compose(msgs::U1006_NO_MEMORY, num, pgm_name); break;
    default: {  // no message of that code: an empty text
      void* p;
      xrmem(&p, 1, 1);
      s = static_cast<char*>(p);
      break;
    }
  }
  if (!s) {
    if (text) *text = nullptr;
    return UI_NOMEM;
  }
  if (text)
    *text = s;
  else
    xfmem(s);
  return UI_OK;
}

void ui_showmsg(const char* ext, const xfn* x, int code) {
  char* text = nullptr;
  const msgrow* r = findmsg(msgkind::UIERR, std::abs(code));
  if (r && ui_emsg(ext, x, code, &text) == 0 && text) sendtext(idof(*r), text, false);
  xfmem(text);
}

}  // namespace torvask
