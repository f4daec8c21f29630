// Long options: arguments that begin with "--". They are read from the whole
// command line before anything is printed, so that --help and --version can
// answer without the banner and a summary can be asked for by a line that
// later fails; an unknown one is refused by parseargs where it stands.
#pragma once
#include <string>

namespace torvask {

enum class longkind {
  NONE,
  HELP,
  VERSION,
  DOT,
  DOT_INSTANCES,
  JSON,
  MESSAGE_FORMAT,
  VERILOG,
  PROGRESS,
  STRICT,
  THREADS,
  UNKNOWN
};

// What an argument is as a long option (NONE for an argument that does not
// begin with "--"); `value` gets the file name of --dot=, --json= and
// --verilog=, the form of --message-format= (gnu or plain; any other value
// is UNKNOWN) and the number of --threads=.
longkind longoption(const char* arg, std::string* value = nullptr);

struct longopts {
  longkind info = longkind::NONE;  // the first --help or --version of the line
  std::string dot;                 // --dot=FILE (the last one given); empty for none
  bool dotinstances = false;       // --dot-instances: the instance tree whatever its size
  std::string json;                // --json=FILE (the last one given); empty for none
  bool gnu = false;                // --message-format=gnu (the last one given decides)
  std::string verilog;             // --verilog=FILE (the last one given); empty for none
  bool progress = false;           // --progress
  bool strict = false;             // --strict
  int threads = 0;                 // --threads=N (the last one given); 0 for none
};

longopts readlongopts(int argc, char** argv);

// The text --help prints, and the line --version prints.
void printhelp();
void printversion();

}  // namespace torvask
