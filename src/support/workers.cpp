#include "support/workers.h"

#include <sched.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "support/context.h"

namespace torvask {

namespace {

// Threads are started for each parallel_for and joined before it returns, so
// that none outlives the call, let alone the context.
struct workersstate {
  static constexpr stateslot slot = stateslot::workers;
  int threads = 0;  // 0: not set for the run
};

}  // namespace

int cpusavailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

int runthreads() {
  workersstate& st = state<workersstate>();
  if (st.threads <= 0) st.threads = cpusavailable();
  return st.threads;
}

void setrunthreads(int n) { state<workersstate>().threads = n < 1 ? 1 : n; }

void parallel_for(std::size_t n, const std::function<void(std::size_t)>& f) {
  if (n == 0) return;
  const std::size_t threads = static_cast<std::size_t>(runthreads());
  if (threads <= 1 || n == 1) {
    std::exception_ptr first;
    for (std::size_t i = 0; i < n; ++i) {
      try {
        f(i);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
    return;
  }

  context& ctx = cur();
  std::atomic<std::size_t> next{0};
  std::mutex failmutex;
  std::size_t failindex = n;
  std::exception_ptr failure;
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
      try {
        f(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failmutex);
        if (i < failindex) {
          failindex = i;
          failure = std::current_exception();
        }
      }
    }
  };

  const std::size_t helpers = (threads < n ? threads : n) - 1;
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  try {
    for (std::size_t t = 0; t < helpers; ++t)
      pool.emplace_back([&] {
        usecontext use(ctx);
        work();
      });
  } catch (...) {
    // No thread to be had: the jobs are done by those already started and by
    // the caller.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace torvask
