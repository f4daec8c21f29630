// Whole runs in-process that end in a fatal stop: resetting the run gives
// back everything the run held, so that runs can follow one another.
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/mainseq.h"
#include "support/diag.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVASK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TORVASK_TEST_ASAN)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace torvask {
namespace {

class FatalStopTest : public test::RunTest {};

// Bytes of heap memory in use.
std::size_t live_bytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(TORVASK_TEST_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Lines that make a netlist file large without changing what it does.
std::string padding(std::size_t bytes) {
  std::string line = "USER, " + std::string(100, 'u') + "\n";
  std::string s;
  while (s.size() < bytes) s += line;
  return s;
}

// One whole run in dir with the given arguments (names relative to dir).
int run(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> texts = {"torvask"};
  for (const std::string& a : args) texts.push_back(a[0] == '-' ? a : dir + "/" + a);
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  int code = -1;
  test::stdout_of([&] {
    code = test::exit_code_of([&] { runmain(static_cast<int>(texts.size()), argv.data()); });
  });
  test::newrun();
  return code;
}

TEST_F(FatalStopTest, ResetAfterAStopGivesBackWhatTheRunHeld) {
  constexpr std::size_t kImage = 1 << 20;
  constexpr std::size_t kSlack = 64 << 10;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string top;
    std::string sub;  // cell.qel, when given
    int code;
    int runs;  // enough that what one run keeps adds up beyond the slack
  };
  const std::string small = "ZEBNET, 4\nPART, 4005\nEOF\n";
  const Case cases[] = {
      {"symbol before any part type in the top-level file",
       {"top", "out"},
       "ZEBNET, 4\nSYM, U1, INV\n" + padding(kImage) + "EOF\n",
       "",
       6,
       4},
      {"part family of a sub-netlist conflicts with the top",
       {"top", "out"},
       "ZEBNET, 4\nPART, 4005\nSYM, U1, CELL\nEND\n" + padding(kImage) + "EOF\n",
       "ZEBNET, 4\nPART, 3020\n" + padding(kImage) + "EOF\n",
       7,
       4},
      {"report name with another extension", {"-orep.txt", "top", "out"}, small, "", 1, 1000},
      {"output name that is a directory", {"top", "sub.qel"}, small, "", 1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = test::scratch_dir();
    test::write_file(dir + "/top.qel", c.top);
    if (!c.sub.empty()) test::write_file(dir + "/cell.qel", c.sub);
    std::filesystem::create_directory(dir + "/sub.qel");
    ASSERT_EQ(run(dir, c.args), c.code);
    std::size_t before = live_bytes();
    for (int i = 0; i < c.runs; ++i) ASSERT_EQ(run(dir, c.args), c.code);
    EXPECT_LT(live_bytes(), before + kSlack);
  }
}

}  // namespace
}  // namespace torvask
