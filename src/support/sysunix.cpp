// System services: file status, output checks, the time of day and the
// machine type.
#include "support/sysunix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

std::string hostpath(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// A failed stat gives 1, so a name that does not exist yet counts as writable; null ends up there
// too, as an empty path. For an existing file the owner's write bit decides.
int tc_file_canwrite(const char* name) {
  struct stat st;
  if (::stat(hostpath(name).c_str(), &st) != 0) return 1;
  return (st.st_mode & S_IWUSR) ? 1 : 0;
}

int isdir(const char* name) {
  struct stat st;
  if (!name || ::stat(hostpath(name).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

// End of file counts as well as an error, so a stream read to its end is also reported. A null
// stream gives 0 without a message.
int fcheck(FILE* stream, const char* name) {
  if (!stream || !(std::ferror(stream) || std::feof(stream))) return 0;
  say(msgs::DISK_CHECK, name ? name : "");
  return 1;
}

namespace {

bool special(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

// Whether a directory is this process's table of descriptors: /proc/PID/fd
// or /proc/PID/task/TID/fd with our PID (self and thread-self resolve to
// these).
bool fdtable(const std::string& dir) {
  char real[PATH_MAX];
  if (!::realpath(dir.empty() ? "." : dir.c_str(), real)) return false;
  const std::string d = real;
  const std::string own = "/proc/" + std::to_string(static_cast<long>(::getpid()));
  if (d == own + "/fd") return true;
  const std::string task = own + "/task/";
  if (d.rfind(task, 0) != 0 || d.size() < task.size() + 4 || d.compare(d.size() - 3, 3, "/fd") != 0)
    return false;
  const std::string tid = d.substr(task.size(), d.size() - task.size() - 3);
  return !tid.empty() && tid.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

int descriptorof(const char* name) {
  if (!name) return -1;
  std::string path = hostpath(name);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!base.empty() && base.size() < 10 &&
        base.find_first_not_of("0123456789") == std::string::npos && fdtable(dir))
      return std::atoi(base.c_str());
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return -1;
    target[n] = '\0';
    path = target[0] == '/' ? std::string(target) : dir + target;
  }
  return -1;
}

bool isspecialfile(const char* name) {
  if (!name) return false;
  struct stat st;
  if (::stat(hostpath(name).c_str(), &st) != 0) return false;
  return special(st.st_mode) || descriptorof(name) >= 0;
}

int openspecialfile(const char* name) {
  const int number = descriptorof(name);
  if (number >= 0) {
    // Our own descriptor: written through a copy of it, so that what it
    // gets follows what the program wrote there so far (standard output's
    // buffered lines first).
    std::fflush(stdout);
    const int flags = fcntl(number, F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return -1;
    return fcntl(number, F_DUPFD_CLOEXEC, 3);
  }
  const int fd = ::open(hostpath(name).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !special(st.st_mode) || flags == -1 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void openstdstreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number is this one: the ones below it are open.
    const int got = ::open("/dev/null", O_RDONLY);
    if (got >= 0 && got != fd) ::close(got);
  }
}

bool sourcedate(time_t* when) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value) return false;
  unsigned long long seconds = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (seconds > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return false;
    seconds = seconds * 10 + static_cast<unsigned>(*p - '0');
  }
  // Four digits of year at most, as the time is printed.
  constexpr unsigned long long last = 253402300799ULL;  // Fri Dec 31 23:59:59 9999 UTC
  if (seconds > last) return false;
  *when = static_cast<time_t>(seconds);
  return true;
}

char* timeofday(char* buffer) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!buffer) return buffer;
  struct tm t;
  time_t fixed;
  if (sourcedate(&fixed) && gmtime_r(&fixed, &t)) {
    // A reproducible run: the given instant, in UTC.
  } else {
    time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %04d", days[t.tm_wday % 7],
                months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                (t.tm_year + 1900) % 10000);
  std::memcpy(buffer, text, 24);
  buffer[24] = '\0';
  return buffer;
}

void setmachine() {
  static const struct {
    const char* name;
    int code;
  } mt[] = {{"IBMPC", 1}, {"NEC9801", 2}, {"NEC98XA", 3}, {"NEC98RA", 4}, {"NEC98DA", 5}};
  machine() = 1;
  const char* value = std::getenv("MACHINE");
  if (!value) return;  // no PC BIOS to ask on this host
  for (const auto& m : mt)
    if (fstrcmp(value, m.name) == 0) {
      machine() = m.code;
      return;
    }
}

}  // namespace torvask
