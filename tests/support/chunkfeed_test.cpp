#include "support/chunkfeed.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <set>

namespace torvask {
namespace {

constexpr std::size_t BYTES = std::size_t(1) << 20;

TEST(ChunkFeed, ChunksAreZeroedDistinctAndNeverFarAhead) {
  chunkfeed feed(BYTES, 2);
  std::set<unsigned char*> seen;
  for (int i = 0; i < 12; ++i) {
    auto* c = static_cast<unsigned char*>(feed.takewait());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(seen.insert(c).second) << "chunk " << i << " handed out twice";
    std::size_t nonzero = 0;
    for (std::size_t at = 0; at < BYTES; at += 512) nonzero += c[at] != 0 || c[BYTES - 1] != 0;
    EXPECT_EQ(nonzero, 0u) << "chunk " << i;
    c[0] = c[BYTES - 1] = 0xAA;  // ours now
    // However fast the thread runs, it never holds more than two untaken.
    EXPECT_LE(feed.mapped(), seen.size() + 2);
  }
  for (unsigned char* c : seen) unmapchunk(c, BYTES);
}

volatile std::sig_atomic_t handled_on_main = 0;
volatile std::sig_atomic_t handled_elsewhere = 0;
pthread_t main_thread;

void onsignal(int) {
  if (pthread_equal(pthread_self(), main_thread))
    handled_on_main = 1;
  else
    handled_elsewhere = 1;
}

// A signal sent to the process while the feed runs reaches a thread that
// handles signals, never the feed's own.
// A chunk not ready yet is no reason to wait: the caller maps its own.
TEST(ChunkFeed, TakingNeverWaits) {
  chunkfeed feed(BYTES, 1);
  std::size_t got = 0;
  for (int i = 0; i < 1000; ++i)
    if (void* c = feed.take()) {
      unmapchunk(c, BYTES);
      ++got;
    }
  // However the two threads ran, no more than the thread could have made.
  EXPECT_LE(got, feed.mapped());
}

TEST(ChunkFeed, TheThreadTakesNoSignal) {
  main_thread = pthread_self();
  struct sigaction act {};
  struct sigaction old {};
  act.sa_handler = onsignal;
  sigemptyset(&act.sa_mask);
  sigaction(SIGUSR2, &act, &old);
  sigset_t usr2, prev;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  {
    chunkfeed feed(BYTES, 1);
    unmapchunk(feed.takewait(), BYTES);  // the thread is running
    pthread_sigmask(SIG_BLOCK, &usr2, &prev);
    kill(getpid(), SIGUSR2);
    // Every thread blocks it now: it stays pending until this one takes it.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGUSR2));
    pthread_sigmask(SIG_SETMASK, &prev, nullptr);  // delivered here, now
  }
  EXPECT_EQ(handled_on_main, 1);
  EXPECT_EQ(handled_elsewhere, 0);
  sigaction(SIGUSR2, &old, nullptr);
}

}  // namespace
}  // namespace torvask
