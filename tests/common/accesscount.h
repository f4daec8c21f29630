// Counts how often the calling thread reads or writes chosen words of memory,
// with the processor's debug registers (a hardware breakpoint per word, through
// perf_event_open): each instruction that touches a word counts once, on any
// machine and under any load. Watching the word a walk along a list must read
// first (the head pointer, or the link of the first record) tells whether the
// list is walked again and again as it grows.
//
// A machine or sandbox may give no breakpoints (no such hardware, or the call
// refused); watch() then says so, and the caller skips what needs them.
#pragma once
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace torvask::test {

class accesscount {
 public:
  accesscount() = default;
  accesscount(const accesscount&) = delete;
  accesscount& operator=(const accesscount&) = delete;
  ~accesscount() {
    for (int fd : fds_) ::close(fd);
  }

  // Watches the 8-byte word at addr (8-byte aligned); false, with the reason
  // in why(), when no breakpoint can be had for it. At most four are had.
  bool watch(const void* addr) {
    perf_event_attr a;
    std::memset(&a, 0, sizeof a);
    a.type = PERF_TYPE_BREAKPOINT;
    a.size = sizeof a;
    a.bp_type = HW_BREAKPOINT_RW;
    a.bp_addr = reinterpret_cast<std::uintptr_t>(addr);
    a.bp_len = HW_BREAKPOINT_LEN_8;
    a.disabled = 1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    const int fd = static_cast<int>(::syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    if (fd < 0) {
      why_ = std::string("no hardware breakpoint: ") + std::strerror(errno);
      return false;
    }
    fds_.push_back(fd);
    return true;
  }
  const std::string& why() const { return why_; }

  // The accesses of each watched word, in the order watched, made by fn.
  template <class Fn>
  std::vector<std::uint64_t> during(Fn&& fn) {
    for (int fd : fds_) {
      ::ioctl(fd, PERF_EVENT_IOC_RESET, 0);
      ::ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
    }
    fn();
    std::vector<std::uint64_t> counts;
    for (int fd : fds_) {
      ::ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
      std::uint64_t n = 0;
      counts.push_back(
          ::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? n : ~std::uint64_t(0));
    }
    return counts;
  }

 private:
  std::vector<int> fds_;
  std::string why_;
};

}  // namespace torvask::test
