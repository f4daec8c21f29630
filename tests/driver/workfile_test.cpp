// The netlist's work file on every way the writer can end: a stop of the
// program's own removes it, the old output stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "output/outtest.h"
#include "support/breakkeys.h"
#include "support/sysunix.h"
#include "support/workers.h"

namespace torvask {
namespace {

namespace fs = std::filesystem;

// A report stream that sends SIGTERM to the process when something is written
// to it: a break key pressed at that moment of the run.
FILE* breaking_report() {
  cookie_io_functions_t io{};
  io.write = [](void*, const char*, size_t n) -> ssize_t {
    std::raise(SIGTERM);
    return static_cast<ssize_t>(n);
  };
  FILE* f = fopencookie(nullptr, "w", io);
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

class WorkFileTest : public test::OutTest {
 protected:
  std::string dir;
  std::string out;
  std::string printed;

  void SetUp() override {
    OutTest::SetUp();
    dir = test::scratch_dir();
    out = dir + "/out.qel";
    opts.outfile = stralloc(out.c_str());
    test::write_file(out, "old netlist\n");
  }

  int run() {
    int code = -1;
    int count = 0;
    printed =
        test::stdout_of([&] { code = test::exit_code_of([&] { writeqel(&opts, top, &count); }); });
    return code;
  }

  // Two symbols in a numbered network with HIERG records and no ids of their
  // own: the writer warns about the first before it polls for the second.
  void warningdesign() {
    opts.hierids = 1;
    top->hierid = 0;
    network* sub = expand(top, "U1", "ADDER8", "add8.qel");
    sub->hierid = 2;
    sub->hiergs = alocT<hierg>();
    sub->hiergs->id = 1;
    sub->hiergs->parentid = 2;
    addsym(sub, "G1", "BUF");
    addsym(sub, "G2", "BUF");
  }

  // The run stops with the break; the work file is gone, the old output stays.
  void expectbreakremovesworkfile() {
    setint();
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(printed.substr(printed.size() - 25), "TORVASK: Break detected.\n");
    EXPECT_EQ(test::listdir(dir), (std::set<std::string>{"out.qel"}));
    EXPECT_EQ(test::read_file(out), "old netlist\n");
  }
};

TEST_F(WorkFileTest, BreakBeforeTheBodyRemovesTheWorkFile) {
  breakflg = 1;
  expectbreakremovesworkfile();
}

TEST_F(WorkFileTest, BreakBeforeALaterSymbolRemovesTheWorkFile) {
  // The key comes while the warning about the first symbol is written; on
  // threads too the poll before the next symbol sees it.
  warningdesign();
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    setrunthreads(threads);
    breakflg = 0;
    rptfp() = breaking_report();
    expectbreakremovesworkfile();
    EXPECT_NE(printed.find("Warning 291:"), std::string::npos);
    EXPECT_EQ(printed.find("G1"), std::string::npos) << printed;
    std::fclose(rptfp());
    rptfp() = nullptr;
  }
}

TEST_F(WorkFileTest, TheNetlistKeepsTheOldOutputsPermissions) {
  for (mode_t mode : {0600, 0640, 0604, 0755}) {
    chmod(out.c_str(), mode);
    EXPECT_EQ(run(), -1);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST_F(WorkFileTest, AnotherOwnersNetlistKeepsItsOwnerAndGroup) {
  // Only the super-user may give a file away.
  if (geteuid() != 0) GTEST_SKIP() << "needs to hand the file to another owner";
  ASSERT_EQ(chown(out.c_str(), 4242, 4343), 0);
  EXPECT_EQ(run(), -1);
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(test::read_file(out).rfind("ZEBNET, 4\n", 0), 0u);
}

TEST_F(WorkFileTest, LongNamesAreCutBeforeTheMessagesLineEnd) {
  // Messages are composed in a buffer of 2047 characters: a name that does
  // not fit is cut, the text after it and the line feed stay.
  auto body = [](const std::string& printed, const std::string& head) {
    EXPECT_EQ(printed.rfind(head, 0), 0u);
    return printed.substr(head.size());
  };
  std::string longdir = dir + "/" + std::string(3000, 'd') + "/";
  opts.outfile = stralloc((longdir + "out.qel").c_str());
  mktemp_pid() = 1234;
  EXPECT_EQ(run(), 4);
  std::string text = body(printed, "ERROR 281:\n    ");
  EXPECT_EQ(text.size(), 2047u);
  EXPECT_EQ(text.rfind("Unable to open temporary work file '" + longdir.substr(0, 100), 0), 0u);
  EXPECT_TRUE(text.ends_with("dd'\n")) << text.substr(text.size() - 40);

  opts.outfile = stralloc(out.c_str());
  warningdesign();
  top->macros->rare().subnet->syms->name = stralloc(std::string(3000, 'g').c_str());
  EXPECT_EQ(run(), -1);
  text = body(printed, "Warning 291:\n    ");
  text = text.substr(0, text.find('\n') + 1);
  EXPECT_EQ(text.size(), 2047u);
  EXPECT_TRUE(text.ends_with("gg',  Cannot determine exact place in hierarchy\n"))
      << text.substr(text.size() - 60);
}

}  // namespace
}  // namespace torvask
