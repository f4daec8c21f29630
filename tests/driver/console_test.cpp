// With -f the console goes to standard error and the netlist keeps standard
// output; afterwards everything is where it was.
#include "support/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/testutil.h"

namespace torvask {
namespace {

// Points descriptor `fd` at a fresh file for the test's life and gives back
// what was written there.
class Capture {
 public:
  explicit Capture(int fd) : fd_(fd) {
    std::fflush(nullptr);
    path_ = test::scratch_dir() + "/cap";
    saved_ = dup(fd);
    int f = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(f, fd);
    close(f);
  }
  ~Capture() { restore(); }
  std::string text() {
    restore();
    return test::read_file(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  int saved_ = -1;
  std::string path_;
};

TEST(ConsoleTest, ConsoleToStandardErrorNetlistOnStandardOutput) {
  Capture out(1);
  Capture err(2);
  EXPECT_EQ(netlist_stream(), stdout);
  {
    consoleroute route(true);
    std::printf("banner\n");
    std::fputs("ZEBNET, 4\n", netlist_stream());
    std::fputs("direct\n", stderr);
    std::printf("message\n");
    std::fputs("EOF\n", netlist_stream());
    std::fflush(netlist_stream());
  }
  EXPECT_EQ(netlist_stream(), stdout);
  std::printf("after\n");
  EXPECT_EQ(out.text(), "ZEBNET, 4\nEOF\nafter\n");
  // In the order written, as one stream.
  EXPECT_EQ(err.text(), "banner\ndirect\nmessage\n");
}

TEST(ConsoleTest, WithoutFNothingMoves) {
  Capture out(1);
  {
    consoleroute route(false);
    std::printf("line\n");
  }
  EXPECT_EQ(out.text(), "line\n");
}

}  // namespace
}  // namespace torvask
