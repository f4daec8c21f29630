// What a run did, kept for its summary: every numbered message printed and
// every netlist file the run tried to open, with the instance that asked for
// it. Nothing is kept until the driver turns the log on.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "support/messages.h"

namespace torvask {

struct loggedmsg {
  int number;
  msgkind kind;
  long long line;    // the line read, for a line-tagged message; else 0
  std::string text;  // the text after the frame, as printed
};

struct loggedfile {
  std::string file;   // the name opened (or looked for)
  std::size_t where;  // the instance that asked for it (see runlog_instance)
  bool opened;
};

void runlog_start();

// A message is printed: its frame kind, number and text (a further piece of
// the message before it is added to that one). Messages without a number are
// not kept.
void runlog_msg(msgkind kind, int number, const char* text, long long line);

// The top-level netlist `net` was opened (or not).
void runlog_topfile(const void* net, const char* file, bool opened);
// The network `net` of the instance `seg` of the network `parent` was opened
// from `file` (or the file could not be opened).
void runlog_subfile(const void* net, const void* parent, const char* seg, const char* file,
                    bool opened);

const std::vector<loggedmsg>& runlog_messages();
const std::vector<loggedfile>& runlog_files();
// The instance path of a file's instance: the instance names from the top
// down joined by "/"; "" for the top.
std::string runlog_instance(std::size_t where);

}  // namespace torvask
