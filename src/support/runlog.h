// What a run did, kept for its summary: every numbered message printed and
// every netlist file the run tried to open, with the instance that asked for
// it. Nothing is kept until the driver turns the log on.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "support/diag.h"
#include "support/messages.h"

namespace torvask {

// A place is an instance the run opened a netlist for (or tried to): its
// index in the log's list of places, which is also the index of its entry in
// runlog_files(). NOWHERE stands for none.
inline constexpr std::size_t NOWHERE = static_cast<std::size_t>(-1);

struct loggedmsg {
  int number;
  msgkind kind;
  long long line;     // the line read, for a line-tagged message; else 0
  std::string file;   // the file of that line; empty when not known
  std::size_t where;  // the place of the instance it is about; NOWHERE for none
  std::string text;   // the text after the frame, as printed
};

struct loggedfile {
  std::string file;  // the name opened (or looked for)
  bool opened;
};

void runlog_start();

// A message is printed: its frame kind, number, text and where it belongs (a
// further piece of the message before it is added to that one). Messages
// without a number are not kept. A line-tagged message is about the instance
// whose file was opened last; any other, about the instance of
// `where.instance` when that network was opened (see runlog_place).
void runlog_msg(msgkind kind, int number, const char* text, const msgwhere& where);

// The top-level netlist `net` was opened (or not).
void runlog_topfile(const void* net, const char* file, bool opened);
// The network `net` of the instance `seg` of the network `parent` was opened
// from `file` (or the file could not be opened).
void runlog_subfile(const void* net, const void* parent, const char* seg, const char* file,
                    bool opened);

const std::vector<loggedmsg>& runlog_messages();
// Every file tried, in order; the i-th is the file of the place i.
const std::vector<loggedfile>& runlog_files();

// The place of an opened network; NOWHERE for one the log does not know.
std::size_t runlog_place(const void* net);
// The place above a place (the instance whose netlist holds it); NOWHERE at the top.
std::size_t runlog_up(std::size_t where);
// The instance name of a place; "" for the top.
const std::string& runlog_name(std::size_t where);

}  // namespace torvask
