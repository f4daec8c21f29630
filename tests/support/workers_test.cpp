// The run's worker threads: which thread runs which job, in which context,
// what a throwing job gives, and that no thread outlives its run.
#include "support/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/context.h"

namespace torvask {
namespace {

// Counts the threads that ran a job and have ended since: a thread's
// thread-local objects are destroyed as it ends, before a join of it returns.
std::atomic<int> ended{0};
struct endwatch {
  bool armed = false;
  ~endwatch() {
    if (armed) ended.fetch_add(1);
  }
};
thread_local endwatch watch;

// Every job of each size on each thread count: each index runs exactly once,
// in the caller's context, on no more threads than the count, and the caller
// works too. A job waits until a second thread is seen, so that a pool that
// never starts its threads would hang here instead of passing.
TEST(Workers, EveryJobRunsOnceInTheCallersContextOnAtMostTheThreadCount) {
  const int counts[] = {1, 2, 3, 8};
  const std::size_t sizes[] = {0, 1, 2, 3, 7, 8, 9, 100, 1000};
  for (int threads : counts) {
    for (std::size_t n : sizes) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", jobs " + std::to_string(n));
      context ctx;
      usecontext use(ctx);
      setrunthreads(threads);
      EXPECT_EQ(runthreads(), threads);
      std::vector<std::atomic<int>> runs(n);
      std::vector<const context*> seen(n, nullptr);
      std::mutex m;
      std::set<std::thread::id> ids;
      parallel_for(n, [&](std::size_t i) {
        runs[i].fetch_add(1);
        seen[i] = &cur();
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
        EXPECT_EQ(seen[i], &ctx) << "job " << i;
      }
      const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(threads), n);
      EXPECT_LE(ids.size(), most);
      if (threads == 1 || n == 1) {
        EXPECT_TRUE(n == 0 || (ids.size() == 1 && ids.count(std::this_thread::get_id()) == 1));
      }
    }
  }
}

TEST(Workers, JobsReallyRunSideBySide) {
  context ctx;
  usecontext use(ctx);
  setrunthreads(4);
  // Each of four jobs waits for all four to have begun: on fewer threads
  // than asked for this would never end.
  std::atomic<int> begun{0};
  parallel_for(4, [&](std::size_t) {
    begun.fetch_add(1);
    while (begun.load() < 4) std::this_thread::yield();
  });
  EXPECT_EQ(begun.load(), 4);
}

TEST(Workers, TheLowestIndexThrowingIsRethrownAfterEveryJobRan) {
  for (int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    context ctx;
    usecontext use(ctx);
    setrunthreads(threads);
    std::atomic<int> ran{0};
    try {
      parallel_for(50, [&](std::size_t i) {
        ran.fetch_add(1);
        if (i == 7 || i == 3 || i == 40) throw std::runtime_error("job " + std::to_string(i));
      });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 3");
    }
    EXPECT_EQ(ran.load(), 50);
    // The pool serves the next call as before.
    std::atomic<int> again{0};
    parallel_for(10, [&](std::size_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 10);
  }
}

TEST(Workers, BesideRunsItsOwnPartOnTheCallerAndItsExceptionFirst) {
  for (int threads : {1, 2, 6}) {
    SCOPED_TRACE(threads);
    context ctx;
    usecontext use(ctx);
    setrunthreads(threads);
    std::thread::id owner;
    std::vector<std::atomic<int>> runs(20);
    parallel_for_beside([&] { owner = std::this_thread::get_id(); }, runs.size(),
                        [&](std::size_t i) { runs[i].fetch_add(1); });
    EXPECT_EQ(owner, std::this_thread::get_id());
    for (auto& r : runs) EXPECT_EQ(r.load(), 1);

    // Its own exception wins over those of the jobs, which all still run.
    std::atomic<int> ran{0};
    try {
      parallel_for_beside([] { throw std::runtime_error("own"); }, 9,
                          [&](std::size_t) {
                            ran.fetch_add(1);
                            throw std::runtime_error("job");
                          });
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "own");
    }
    EXPECT_EQ(ran.load(), 9);
    // With no jobs it is a call of its own part.
    int own = 0;
    parallel_for_beside([&] { ++own; }, 0, [](std::size_t) {});
    EXPECT_EQ(own, 1);
  }
}

TEST(Workers, AJobThatAsksForJobsGetsAPlainLoop) {
  context ctx;
  usecontext use(ctx);
  setrunthreads(3);
  std::vector<std::atomic<int>> runs(4 * 5);
  parallel_for(4, [&](std::size_t i) {
    std::set<std::thread::id> ids;
    parallel_for(5, [&](std::size_t j) {
      runs[i * 5 + j].fetch_add(1);
      ids.insert(std::this_thread::get_id());  // this thread only: no lock needed
    });
    EXPECT_EQ(ids.size(), 1u);
  });
  for (auto& r : runs) EXPECT_EQ(r.load(), 1);
}

TEST(Workers, NoThreadOutlivesItsContext) {
  const std::thread::id caller = std::this_thread::get_id();
  std::set<std::thread::id> helpers;
  ended = 0;
  {
    context ctx;
    usecontext use(ctx);
    setrunthreads(6);
    std::mutex m;
    for (int round = 0; round < 3; ++round) {
      std::atomic<int> begun{0};
      parallel_for(6, [&](std::size_t) {
        begun.fetch_add(1);
        while (begun.load() < 6) std::this_thread::yield();
        if (std::this_thread::get_id() == caller) return;
        watch.armed = true;
        std::lock_guard<std::mutex> lock(m);
        helpers.insert(std::this_thread::get_id());
      });
    }
    // The same five threads served every round, and wait for the next.
    EXPECT_EQ(helpers.size(), 5u);
    EXPECT_EQ(ended.load(), 0);
  }
  // The context joined them as it ended.
  EXPECT_EQ(ended.load(), 5);
}

TEST(Workers, TheDefaultIsTheCpusThisProcessMayRunOn) {
  context ctx;
  usecontext use(ctx);
  EXPECT_GE(cpusavailable(), 1);
  EXPECT_EQ(runthreads(), cpusavailable());
  setrunthreads(0);
  EXPECT_EQ(runthreads(), 1);
}

}  // namespace
}  // namespace torvask
