#include "driver/prescan.h"

#include <cctype>

namespace torvask {

namespace {

bool valueletter(char c) { return c == 'd' || c == 'o' || c == 'p'; }

}  // namespace

bool prescan_tostdout(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || arg[0] != '-' || arg[1] == '\0' || arg[1] == '-') continue;
    for (const char* p = arg + 1; *p; ++p) {
      char c = p == arg + 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(*p))) : *p;
      if (c == 'f') return true;
      if (valueletter(c)) {
        // The value stands in this argument after the letter's position, or
        // in the next argument when that is no option.
        if (arg[2] == '\0' && i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-') ++i;
        break;
      }
    }
  }
  return false;
}

}  // namespace torvask
