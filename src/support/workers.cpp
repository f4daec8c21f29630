#include "support/workers.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "support/context.h"

namespace torvask {

namespace {

// Runs the caller's own part (when there is one); gives what it threw.
std::exception_ptr runown(const std::function<void()>* own) {
  if (!own) return nullptr;
  try {
    (*own)();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The run's threads besides the caller's: started when a parallel_for first
// needs them, idle between jobs, and joined when the context ends, so that
// none outlives it. One batch of jobs at a time; a parallel_for called while
// one runs (from a job) is a plain loop.
class workerpool {
 public:
  static constexpr stateslot slot = stateslot::workers;
  int threads = 0;  // the run's count; 0: not set

  workerpool() = default;
  workerpool(const workerpool&) = delete;
  workerpool& operator=(const workerpool&) = delete;
  ~workerpool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
  }

  // Runs the jobs on the caller and up to `helpers` threads of the pool; the
  // caller runs `own` first (when not null).
  void run(std::size_t n, const std::function<void(std::size_t)>& f, std::size_t helpers,
           const std::function<void()>* own) {
    context& ctx = cur();
    while (pool_.size() < helpers) {
      try {
        pool_.emplace_back([this, seen = generation_] { serve(seen); });
      } catch (...) {
        break;  // no more threads to be had: those there are do the jobs
      }
    }
    if (helpers > pool_.size()) helpers = pool_.size();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &f;
      ctx_ = &ctx;
      n_ = n;
      next_.store(0, std::memory_order_relaxed);
      failindex_ = n;
      failure_ = nullptr;
      wanted_ = helpers;
      working_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    const std::exception_ptr mine = runown(own);
    work();
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return working_ == 0; });
      job_ = nullptr;
      failure = failure_;
      failure_ = nullptr;
    }
    if (mine) std::rethrow_exception(mine);
    if (failure) std::rethrow_exception(failure);
  }

  std::atomic<bool> busy{false};

 private:
  // Takes jobs until none is left.
  void work() {
    for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < n_;) {
      try {
        (*job_)(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (i < failindex_) {
          failindex_ = i;
          failure_ = std::current_exception();
        }
      }
    }
  }

  // A thread of the pool: waits for a batch after `seen` (the one before it
  // was started), helps with it in the caller's context, and waits again.
  void serve(unsigned long seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (generation_ != seen && wanted_ > 0); });
      if (stop_) return;
      seen = generation_;
      --wanted_;
      context* ctx = ctx_;
      lock.unlock();
      {
        usecontext use(*ctx);
        work();
      }
      lock.lock();
      if (--working_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> pool_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stop_ = false;
  unsigned long generation_ = 0;
  const std::function<void(std::size_t)>* job_ = nullptr;
  context* ctx_ = nullptr;
  std::size_t n_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t wanted_ = 0;   // threads still to join the batch
  std::size_t working_ = 0;  // threads of the batch not yet done
  std::size_t failindex_ = 0;
  std::exception_ptr failure_;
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
  workerpool& st = state<workerpool>();
  if (st.threads <= 0) st.threads = cpusavailable();
  return st.threads;
}

void setrunthreads(int n) { state<workerpool>().threads = n < 1 ? 1 : n; }

namespace {

void runjobs(const std::function<void()>* own, std::size_t n,
             const std::function<void(std::size_t)>& f) {
  const std::size_t threads = static_cast<std::size_t>(runthreads());
  workerpool& pool = state<workerpool>();
  bool idle = false;
  if (threads > 1 && (n > 1 || (own && n > 0)) && pool.busy.compare_exchange_strong(idle, true)) {
    struct release {
      workerpool& p;
      ~release() { p.busy.store(false); }
    } done{pool};
    // Beside `own` every other thread may take a job.
    const std::size_t most = own ? threads - 1 : (threads < n ? threads : n) - 1;
    pool.run(n, f, most < n ? most : n, own);
    return;
  }
  std::exception_ptr first = runown(own);
  for (std::size_t i = 0; i < n; ++i) {
    try {
      f(i);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace

void parallel_for(std::size_t n, const std::function<void(std::size_t)>& f) {
  if (n > 0) runjobs(nullptr, n, f);
}

void parallel_for_beside(const std::function<void()>& own, std::size_t n,
                         const std::function<void(std::size_t)>& f) {
  runjobs(&own, n, f);
}

}  // namespace torvask
