// Starts the writing back of a file's new bytes to its disk on a thread of
// its own while the writer goes on, so that the fsync at the end finds most
// of them on their way already. A hint only: the fsync still decides, and a
// file that cannot take the hint (a pipe, a file system without it) is left
// to the fsync alone.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace torvask {

class outbuf;

class writeback {
 public:
  // How far the file must have grown before the thread is woken again.
  static constexpr std::uint64_t STEP = std::uint64_t(8) << 20;

  explicit writeback(int fd);
  ~writeback();  // waits for the thread; whatever is left goes with the fsync
  writeback(const writeback&) = delete;
  writeback& operator=(const writeback&) = delete;

  // The first n bytes of the file have been written (the writer's thread).
  void written(std::uint64_t n);
  // For outbuf::onsent.
  static void sent(void* self, std::uint64_t n) { static_cast<writeback*>(self)->written(n); }

 private:
  void run();

  int fd_;
  std::uint64_t told_ = 0;  // the writer's side: the last size handed on
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t target_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace torvask
