// The run summary (--json=FILE): one JSON object written when the run ends,
// whatever ended it. Its shape is described by docs/summary.schema.json.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace torvask {

struct options;
struct network;

struct runsummary {
  const std::vector<std::string>* arguments = nullptr;  // the command line after the program name
  int exit_code = 0;
  const options* opts = nullptr;  // null when the run stopped before its options existed
  // -f is on the command line, as the console's routing reads it before the
  // arguments are parsed: also when parsing stopped before it reached the -f.
  bool tostdout = false;
  network* top = nullptr;        // the design as far as it was read
  const char* report = nullptr;  // the report file's name; null when none was written
  // How far the run got: the lists that later phases make are null in the
  // summary of a run that stopped before them.
  bool expanded = false;  // every lower-level netlist was read
  bool bound = false;     // the signals were bound
  int signals = -1;       // the report's signal count; -1 when the report was not reached
};

// Writes the summary to `name` (through a work file); 0, or -1 when the file
// cannot be written.
int writejson(const char* name, const runsummary& sum);

// A JSON string literal of `text`, quotes included. Control characters,
// quotes and backslashes are escaped; valid UTF-8 is kept as it is, and every
// other byte of 0x80 or more is written as \u00XX of its value (as if it were
// a Latin-1 character), so that the file is always valid UTF-8.
std::string jsonstring(std::string_view text);

}  // namespace torvask
