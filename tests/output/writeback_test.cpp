// The stream's bytes and chunks are the same with the writing back started
// beside the writer, on a file and on a pipe (which cannot take the hint),
// and the buffer tells its hook every size the stream reached.
#include "output/writeback.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/testutil.h"
#include "output/outbuf.h"

namespace torvask {
namespace {

// Some tens of megabytes of lines, put through a buffer whose hook records
// each size the stream reached and hands it on to `also`.
std::vector<std::uint64_t> fill(FILE* f, writeback* also) {
  struct seen {
    std::vector<std::uint64_t> sizes;
    writeback* also;
    static void hook(void* self, std::uint64_t n) {
      seen* s = static_cast<seen*>(self);
      s->sizes.push_back(n);
      if (s->also) s->also->written(n);
    }
  } record{{}, also};
  outbuf ob(f, 4096);
  ob.onsent(&seen::hook, &record);
  for (int i = 0; i < 600000; ++i) {
    ob.put("SYM, U");
    ob.putint(i);
    ob.put(", AND2, some parameters to fill the line\n");
  }
  ob.drain();
  ob.onsent(nullptr, nullptr);
  return record.sizes;
}

TEST(WritebackTest, AFileGetsTheSameBytesWithTheWritingBackBeside) {
  const std::string dir = test::scratch_dir();
  std::string want;
  for (const bool beside : {false, true}) {
    const std::string name = dir + (beside ? "/with" : "/without");
    FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<std::uint64_t> sizes;
    {
      writeback wb(fileno(f));
      sizes = fill(f, beside ? &wb : nullptr);
    }
    ASSERT_EQ(std::fclose(f), 0);
    const std::string got = test::read_file(name);
    ASSERT_GT(got.size(), 3 * writeback::STEP);
    // Every size the stream reached, in 4096-byte chunks and the rest.
    ASSERT_EQ(sizes.size(), (got.size() + 4095) / 4096);
    EXPECT_EQ(sizes.back(), got.size());
    if (beside)
      EXPECT_EQ(got, want);
    else
      want = got;
  }
}

TEST(WritebackTest, APipeThatCannotTakeTheHintStillGetsEveryByte) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  FILE* f = fdopen(fds[1], "w");
  ASSERT_NE(f, nullptr);
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::vector<std::uint64_t> sizes;
  {
    writeback wb(fds[1]);
    sizes = fill(f, &wb);
  }
  std::fclose(f);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(sizes.back(), got.size());
  EXPECT_EQ(got.substr(0, 24), "SYM, U0, AND2, some para");
}

}  // namespace
}  // namespace torvask
