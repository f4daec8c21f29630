// The UIERR messages of the file-name checks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/aloc.h"
#include "support/diag.h"
#include "support/xfn.h"

namespace torvask {

const char* ui_errlookup(int code) {
  switch (std::abs(code)) {
    case 1001:
      return "UIERR %d: %s has an invalid filetype extension.\n"
             "            '%s' is the required extension.\n";
    case 1002:
      return "UIERR %d: %s cannot be found.\n"
             "            Check the filename specification.\n";
    case 1003:
      return "UIERR %d: %s exists, but you cannot access it.\n"
             "            Check the file permissions.\n";
    case 1004:
      return "UIERR %d: %s already exists.\n"
             "            Rename this file or specify a new filename.\n";
    case 1005:
      return "UIERR %d: %s is a directory, not a file.\n"
             "            Specify a filename.\n";
    case 1006:
      return "UIERR %d: There is insufficient memory to run %s.\n"
             "            Verify that you have the correct amount of memory.\n";
    default:
      return nullptr;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int ui_emsg(const char* ext, const xfn* x, int code, char** text) {
  int num = std::abs(code);
  const char* fmt = ui_errlookup(code);
  // The full name, drive + path + base + extension, as the program holds it.
  std::string full;
  if (x) {
    const char* parts[4] = {x->drive, x->path, x->base, x->ext};
    for (const char* s : parts)
      if (s) full += s;
  }
  const char* name = full.c_str();
  if (!ext) ext = "";
  int n = 0;
  if (!fmt)
    n = 0;
  else if (num == 1001)
    n = std::snprintf(nullptr, 0, fmt, num, name, ext);
  else if (num == 1006)
    n = std::snprintf(nullptr, 0, fmt, num, pgm_name);
  else
    n = std::snprintf(nullptr, 0, fmt, num, name);
  void* p;
  xrmem(&p, static_cast<unsigned>(n + 1), 1);
  if (!p) {
    if (text) *text = nullptr;
    return UI_NOMEM;
  }
  char* s = static_cast<char*>(p);
  if (!fmt)
    s[0] = '\0';
  else if (num == 1001)
    std::snprintf(s, n + 1, fmt, num, name, ext);
  else if (num == 1006)
    std::snprintf(s, n + 1, fmt, num, pgm_name);
  else
    std::snprintf(s, n + 1, fmt, num, name);
  if (text)
    *text = s;
  else
    xfmem(s);
  return UI_OK;
}
#pragma GCC diagnostic pop

}  // namespace torvask
