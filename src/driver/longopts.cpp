/*
 * Classifies arguments that begin with two dashes and collects their values in one record.
 * longoption alone knows the accepted spellings, and both passes over the command line rely on it:
 * readlongopts before the banner, for the values, and parseargs later, only to refuse what comes
 * back as UNKNOWN. A missing or malformed value makes an option UNKNOWN as well, so it needs no
 * error path of its own.
 */
#include "driver/longopts.h"

#include <cstdio>
#include <cstring>

#include "support/diag.h"

namespace torvask {

namespace {

// The value of "--name=VALUE" when `arg` is that option with a non-empty value.
bool valued(const char* arg, const char* name, std::string* value) {
  const std::size_t n = std::strlen(name);
  // The test for = keeps --dot from matching --dot-instances, and arg[n] can be read because the
  // first n characters matched. --dot=a.dot gives a.dot, while --dot= is refused.
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=' || arg[n + 1] == '\0') return false;
  if (value) *value = arg + n + 1;
  return true;
}

// The thread count of --threads=N: a decimal number from 1 to maxthreads.
constexpr int maxthreads = 1024;
bool threadcount(const char* arg, std::string* value) {
  std::string digits;
  if (!valued(arg, "--threads", &digits)) return false;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Testing inside the loop stops a long digit string before n can overflow: 2000 runs through
    // 2, 20 and 200 and is refused at 2000.
    if (n > maxthreads) return false;
  }
  if (n < 1) return false;
  // Written back from the number, so 008 becomes 8, and the std::stoi in readlongopts gets at most
  // four digits and cannot throw.
  if (value) *value = std::to_string(n);
  return true;
}

}  // namespace

longkind longoption(const char* arg, std::string* value) {
  if (!arg || arg[0] != '-' || arg[1] != '-') return longkind::NONE;
  if (std::strcmp(arg, "--help") == 0) return longkind::HELP;
  if (std::strcmp(arg, "--version") == 0) return longkind::VERSION;
  if (std::strcmp(arg, "--progress") == 0) return longkind::PROGRESS;
  if (std::strcmp(arg, "--strict") == 0) return longkind::STRICT;
  if (std::strcmp(arg, "--dot-instances") == 0) return longkind::DOT_INSTANCES;
  if (valued(arg, "--dot", value)) return longkind::DOT;
  if (valued(arg, "--json", value)) return longkind::JSON;
  // Parsed into a local first, so the caller's value stays untouched when the form is neither of
  // the two.
  std::string form;
  if (valued(arg, "--message-format", &form) && (form == "gnu" || form == "plain")) {
    if (value) *value = form;
    return longkind::MESSAGE_FORMAT;
  }
  if (valued(arg, "--verilog", value)) return longkind::VERILOG;
  if (threadcount(arg, value)) return longkind::THREADS;
  return longkind::UNKNOWN;
}

longopts readlongopts(int argc, char** argv) {
  longopts lo;
  // Each argument can be judged on its own, since scanname never takes one that begins with a dash
  // as the value of a letter.
  for (int i = 1; i < argc; ++i) {
    std::string value;
    switch (longoption(argv[i], &value)) {
      case longkind::HELP:
      case longkind::VERSION:
        if (lo.info == longkind::NONE) lo.info = longoption(argv[i]);
        break;
      case longkind::DOT: lo.dot = value; break;
      case longkind::JSON: lo.json = value; break;
      case longkind::MESSAGE_FORMAT: lo.gnu = value == "gnu"; break;
      case longkind::VERILOG: lo.verilog = value; break;
      case longkind::PROGRESS: lo.progress = true; break;
      case longkind::STRICT: lo.strict = true; break;
      case longkind::DOT_INSTANCES: lo.dotinstances = true; break;
      case longkind::THREADS: lo.threads = std::stoi(value); break;
      case longkind::NONE:
      // Passed over without a message. runmain answers --help or --version before parseargs runs,
      // so --bogus --help prints the help text and exits with 0.
      case longkind::UNKNOWN: break;
    }
  }
  return lo;
}

void printhelp() {
  static const char* const lines[] = {
      "Usage: torvask [options] input_file[.qel|.map] output_file[.qel]",
      "       torvask -f [options] input_file[.qel|.map]",
      "Merges a hierarchy of QEL netlists into one flat netlist.",
      "",
      "Options:",
      "  -a               Name each file once in the report's list of files read",
      "  -d<directory>    Look in the directory for QEL files",
      "  -f               Write the merged netlist to standard output",
      "  -h               Assign hierarchy ids and write them",
      "  -o<report>[.mrg] Send the merge report to this file",
      "  -p<partname>     Use this part type in the output QEL file",
      "  -q               Leave the unresolved symbols out of the report",
      "  -x               Merge QEL files only",
      "  --help           Show this text and exit",
      "  --version        Show the program name and version and exit",
      "  --dot=FILE       Write the instance hierarchy as a Graphviz DOT graph to FILE",
      "  --dot-instances  Draw every instance with --dot, however many, not the cells",
      "  --json=FILE      Write a summary of the run as JSON to FILE",
      "  --message-format=gnu|plain",
      "                   gnu: reader messages begin FILE:LINE:, and merge messages name",
      "                   their instance; plain (the default): the usual frames",
      "  --verilog=FILE   Write the merged netlist as structural Verilog to FILE",
      "  --progress       Show the time and memory of each phase on standard error",
      "  --strict         Write nothing when a lower-level netlist is missing (exit 5)",
      "  --threads=N      Use N threads (1 to 1024; default: the CPUs the run may use)",
      "",
      "See the manual page for the whole story: man torvask",
  };
  for (const char* line : lines) std::printf("%s\n", line);
}

// runmain calls setpgm_ver before this, so that the release from the version stamp is printed.
void printversion() { std::printf("%s %s\n", pgm_name, pgm_ver()); }

}  // namespace torvask
