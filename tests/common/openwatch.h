// Sees the opens of chosen files, FIFOs or directories, by any thread of the
// test binary and by any means (open, opendir, fopen...): the kernel queues an
// inotify IN_OPEN event for each open that succeeds by the time the open
// returns (an open of a watched directory's entries counts too; stat() and
// the like queue nothing). A test can so check that code never opens a file,
// or lists a directory only once, and block on the first open instead of
// waiting a while to see whether one comes.
#pragma once
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace torvask::test {

class openwatch {
 public:
  openwatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~openwatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  openwatch(const openwatch&) = delete;
  openwatch& operator=(const openwatch&) = delete;

  // Starts watching path; false when it cannot be watched.
  bool watch(const std::string& path) {
    return fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
  }

  // The descriptor that turns readable when an open is queued (for poll).
  int fd() const { return fd_; }

  // Whether an open was queued since the last call (or the queue overflowed,
  // or could not be read). The kernel merges an event into the one before it
  // while that one is unread, so opens of one file between two calls are one:
  // to count opens, call this after each step that may open.
  bool seen() {
    bool any = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buf, sizeof buf);
      if (got < 0) return any || errno != EAGAIN;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->mask & (IN_OPEN | IN_Q_OVERFLOW)) any = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

  // Blocks until an open is queued or `other` (a descriptor, or -1 for none)
  // turns readable, with no time limit; true when an open is queued.
  bool wait_open_or(int other) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {other, POLLIN, 0}};
    while (::poll(fds, other >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
    }
    return (fds[0].revents & POLLIN) != 0;
  }

 private:
  int fd_;
};

}  // namespace torvask::test
