#include "support/runlog.h"

#include <unordered_map>

#include "support/context.h"
#include "support/progress.h"

namespace torvask {

namespace {

// One node per network opened: the instance name and the node above, so that
// a path hundreds of thousands of levels deep is kept in linear memory and
// spelled out only when asked for.
struct place {
  std::size_t up;  // index of the node above; npos at the top
  std::string seg;
};

// The log of a run.
struct runlogstate {
  static constexpr stateslot slot = stateslot::runlog;
  bool on = false;
  std::vector<loggedmsg> messages;
  std::vector<loggedfile> files;
  std::vector<place> places;
  std::unordered_map<const void*, std::size_t> placeof;
  std::size_t reading = NOWHERE;  // the place whose file was opened last
};

void addplace(runlogstate& st, const void* net, std::size_t up, const char* seg, const char* file,
              bool opened) {
  st.places.push_back({up, seg ? seg : ""});
  st.files.push_back({file ? file : "", opened});
  const std::size_t at = st.places.size() - 1;
  if (!opened) return;
  st.reading = at;
  if (net) st.placeof[net] = at;
}

}  // namespace

void runlog_start() { state<runlogstate>().on = true; }

void runlog_msg(msgkind kind, int number, const char* text, const msgwhere& where) {
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  std::vector<loggedmsg>& messages = st.messages;
  if (kind == msgkind::CONT) {
    if (!messages.empty() && messages.back().number == number) messages.back().text += text;
    return;
  }
  if (number <= 0) return;
  const bool tagged = kind == msgkind::LINEERR || kind == msgkind::LINEWARN;
  messages.push_back({.number = number,
                      .kind = kind,
                      .line = tagged ? where.line : 0,
                      .file = tagged && where.file ? where.file : "",
                      .where = tagged ? st.reading : runlog_place(where.instance),
                      .text = text ? text : ""});
}

void runlog_topfile(const void* net, const char* file, bool opened) {
  progress_file();
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  addplace(st, net, NOWHERE, nullptr, file, opened);
}

void runlog_subfile(const void* net, const void* parent, const char* seg, const char* file,
                    bool opened) {
  progress_file();
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  // A network that could not be opened is dropped by the reader: its record
  // may be reused, so it is not remembered as a place.
  addplace(st, net, runlog_place(parent), seg, file, opened);
}

const std::vector<loggedmsg>& runlog_messages() { return state<runlogstate>().messages; }
const std::vector<loggedfile>& runlog_files() { return state<runlogstate>().files; }

std::size_t runlog_place(const void* net) {
  if (!net) return NOWHERE;
  const runlogstate& st = state<runlogstate>();
  auto it = st.placeof.find(net);
  return it == st.placeof.end() ? NOWHERE : it->second;
}

std::size_t runlog_up(std::size_t where) {
  const std::vector<place>& places = state<runlogstate>().places;
  return where < places.size() ? places[where].up : NOWHERE;
}

const std::string& runlog_name(std::size_t where) {
  static const std::string none;
  const std::vector<place>& places = state<runlogstate>().places;
  return where < places.size() ? places[where].seg : none;
}

}  // namespace torvask
