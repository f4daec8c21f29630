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

constexpr std::size_t NOWHERE = static_cast<std::size_t>(-1);

// The log of a run.
struct runlogstate {
  static constexpr stateslot slot = stateslot::runlog;
  bool on = false;
  std::vector<loggedmsg> messages;
  std::vector<loggedfile> files;
  std::vector<place> places;
  std::unordered_map<const void*, std::size_t> placeof;
};

std::size_t addplace(runlogstate& st, const void* net, std::size_t up, const char* seg) {
  st.places.push_back({up, seg ? seg : ""});
  if (net) st.placeof[net] = st.places.size() - 1;
  return st.places.size() - 1;
}

}  // namespace

void runlog_start() { state<runlogstate>().on = true; }

void runlog_msg(msgkind kind, int number, const char* text, long long line) {
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  std::vector<loggedmsg>& messages = st.messages;
  if (kind == msgkind::CONT) {
    if (!messages.empty() && messages.back().number == number) messages.back().text += text;
    return;
  }
  if (number <= 0) return;
  messages.push_back({.number = number, .kind = kind, .line = line, .text = text ? text : ""});
}

void runlog_topfile(const void* net, const char* file, bool opened) {
  progress_file();
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  st.files.push_back({file ? file : "", addplace(st, net, NOWHERE, nullptr), opened});
}

void runlog_subfile(const void* net, const void* parent, const char* seg, const char* file,
                    bool opened) {
  progress_file();
  runlogstate& st = state<runlogstate>();
  if (!st.on) return;
  auto it = st.placeof.find(parent);
  const std::size_t up = it == st.placeof.end() ? NOWHERE : it->second;
  // A network that could not be opened is dropped by the reader: its record
  // may be reused, so it is not remembered as a place.
  st.files.push_back({file ? file : "", addplace(st, opened ? net : nullptr, up, seg), opened});
}

const std::vector<loggedmsg>& runlog_messages() { return state<runlogstate>().messages; }
const std::vector<loggedfile>& runlog_files() { return state<runlogstate>().files; }

std::string runlog_instance(std::size_t where) {
  const std::vector<place>& places = state<runlogstate>().places;
  std::vector<const std::string*> way;
  for (std::size_t at = where; at != NOWHERE && at < places.size(); at = places[at].up)
    if (places[at].up != NOWHERE) way.push_back(&places[at].seg);
  std::string path;
  for (auto it = way.rbegin(); it != way.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

}  // namespace torvask
