// Memory mapped ahead of need: a thread of its own maps chunks and touches
// every page of them, so that the thread that takes a chunk does not wait for
// the kernel to find and clear fresh pages.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "support/mapmem.h"

namespace torvask {

class chunkfeed {
 public:
  // Keeps up to `ahead` chunks of `bytes` ready. The thread blocks every
  // signal: the run's signals stay with the threads that handle them.
  chunkfeed(std::size_t bytes, unsigned ahead);
  ~chunkfeed();  // stops the thread; chunks not taken are unmapped
  chunkfeed(const chunkfeed&) = delete;
  chunkfeed& operator=(const chunkfeed&) = delete;

  // A chunk ready for use, zero-filled, or null when none is ready (the
  // caller then maps its own, whose pages come when first written: a caller
  // that hands its memory to other threads to fill has them provide it side
  // by side, and never waits for this one).
  void* take();
  // The same, waiting while the thread prepares one; null once it could map
  // no more.
  void* takewait();
  std::size_t bytes() const { return bytes_; }
  // Chunks the thread has mapped so far, taken or not.
  std::size_t mapped() const;

 private:
  void run();
  void* next(bool wait);

  const std::size_t bytes_;
  const unsigned ahead_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<void*> ready_;
  std::size_t mapped_ = 0;
  bool stop_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace torvask
