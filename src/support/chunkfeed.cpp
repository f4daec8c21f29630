#include "support/chunkfeed.h"

#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace torvask {

chunkfeed::chunkfeed(std::size_t bytes, unsigned ahead) : bytes_(bytes), ahead_(ahead ? ahead : 1) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);  // the new thread starts with every signal blocked
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

chunkfeed::~chunkfeed() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
  for (void* c : ready_) unmapchunk(c, bytes_);
}

void* chunkfeed::take() { return next(false); }

void* chunkfeed::takewait() { return next(true); }

void* chunkfeed::next(bool wait) {
  std::unique_lock<std::mutex> g(lock_);
  if (wait) changed_.wait(g, [this] { return !ready_.empty() || failed_; });
  if (ready_.empty()) return nullptr;
  void* c = ready_.front();
  ready_.pop_front();
  g.unlock();
  changed_.notify_all();
  return c;
}

std::size_t chunkfeed::mapped() const {
  std::lock_guard<std::mutex> g(lock_);
  return mapped_;
}

void chunkfeed::run() {
  const long pagesize = sysconf(_SC_PAGESIZE);
  const std::size_t page = pagesize > 0 ? std::size_t(pagesize) : 4096;
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    changed_.wait(g, [this] { return stop_ || ready_.size() < ahead_; });
    if (stop_) return;
    g.unlock();
    void* c = mapchunk(bytes_);
    if (c) {
      // A write to each page has the kernel provide it now; it stays zero.
      volatile unsigned char* p = static_cast<unsigned char*>(c);
      for (std::size_t at = 0; at < bytes_; at += page) p[at] = 0;
    }
    g.lock();
    if (!c) {
      failed_ = true;
      changed_.notify_all();
      return;
    }
    ++mapped_;
    ready_.push_back(c);
    changed_.notify_all();
  }
}

}  // namespace torvask
