#include "support/runlog.h"

#include <unordered_map>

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

bool on = false;
std::vector<loggedmsg> messages;
std::vector<loggedfile> files;
std::vector<place> places;
std::unordered_map<const void*, std::size_t> placeof;

std::size_t addplace(const void* net, std::size_t up, const char* seg) {
  places.push_back({up, seg ? seg : ""});
  if (net) placeof[net] = places.size() - 1;
  return places.size() - 1;
}

}  // namespace

void runlog_start() { on = true; }
bool runlog_on() { return on; }

void runlog_msg(msgkind kind, int number, const char* text, long long line) {
  if (!on) return;
  if (kind == msgkind::CONT) {
    if (!messages.empty() && messages.back().number == number) messages.back().text += text;
    return;
  }
  if (number <= 0) return;
  messages.push_back({number, kind, line, text ? text : ""});
}

void runlog_topfile(const void* net, const char* file, bool opened) {
  progress_file();
  if (!on) return;
  files.push_back({file ? file : "", addplace(net, NOWHERE, nullptr), opened});
}

void runlog_subfile(const void* net, const void* parent, const char* seg, const char* file,
                    bool opened) {
  progress_file();
  if (!on) return;
  auto it = placeof.find(parent);
  const std::size_t up = it == placeof.end() ? NOWHERE : it->second;
  // A network that could not be opened is dropped by the reader: its record
  // may be reused, so it is not remembered as a place.
  files.push_back({file ? file : "", addplace(opened ? net : nullptr, up, seg), opened});
}

const std::vector<loggedmsg>& runlog_messages() { return messages; }
const std::vector<loggedfile>& runlog_files() { return files; }

std::string runlog_instance(std::size_t where) {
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

void reset_runlog() {
  on = false;
  messages.clear();
  files.clear();
  places.clear();
  placeof.clear();
}

}  // namespace torvask
