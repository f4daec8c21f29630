// A file written beside the netlist (the hierarchy graph, the run summary):
// written into a work file in the same directory and moved under its name
// only when complete, so that the name never holds half a file. A symbolic
// link to a file, or to nothing, is replaced, never written through; a name
// that resolves to a FIFO, device or socket is written where it stands.
#pragma once
#include <cstdio>
#include <string>

namespace torvask {

// Opens `name` for writing as a file the run writes beside its netlist. A
// name that resolves to a FIFO, device or socket, or stands for one of the
// program's descriptors, is opened where it stands (*work left empty); any
// other name but a directory gets an exclusively created work file
// `prefix`XXXXX in its directory, with the old file's permission bits, whose
// name (as the program holds it) goes to *work. Null when neither can be
// opened.
FILE* openbeside(const char* name, const char* prefix, std::string* work);

class sidefile {
 public:
  // `prefix`: three letters for the work file's name.
  sidefile(const char* name, const char* prefix);
  ~sidefile();  // an unfinished work file is removed
  sidefile(const sidefile&) = delete;
  sidefile& operator=(const sidefile&) = delete;

  FILE* stream() const { return f_; }  // null when no work file could be made
  // Flushes the work file to disk and moves it under the name (or finishes
  // the writes in place); false (and nothing left behind) when any step
  // failed.
  bool commit();

 private:
  void discard();
  std::string name_;  // as host paths
  std::string work_;
  FILE* f_ = nullptr;
};

}  // namespace torvask
