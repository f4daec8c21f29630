#include "output/writeback.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

namespace torvask {

writeback::writeback(int fd) : fd_(fd) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);  // the new thread starts with every signal blocked
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    // No thread to be had (no memory for its stack): the fsync does it all,
    // as on one thread.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

writeback::~writeback() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void writeback::written(std::uint64_t n) {
  if (n < told_ + STEP || !thread_.joinable()) return;
  told_ = n;
  {
    std::lock_guard<std::mutex> g(lock_);
    target_ = n;
  }
  changed_.notify_one();
}

void writeback::run() {
  std::uint64_t done = 0;
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    changed_.wait(g, [&] { return stop_ || target_ > done; });
    if (stop_) return;
    const std::uint64_t to = target_;
    g.unlock();
    const bool taken = ::sync_file_range(fd_, static_cast<off_t>(done),
                                         static_cast<off_t>(to - done), SYNC_FILE_RANGE_WRITE) == 0;
    g.lock();
    if (!taken) return;
    done = to;
  }
}

}  // namespace torvask
