#include "common/testutil.h"
#include "driver/mainseq.h"
#include "support/breakkeys.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;

class VersionTest : public RunTest {};

TEST_F(VersionTest, StampGivesReleaseOrDefault) {
  struct Case {
    const char* stamp;
    const char* want;
  } cases[] = {
      {"Korvane:TORVASK:3.31", "3.31"},
      {"Korvane:TORVASK:", "Beta3.30rk"},
      {"Korvane:TORVASK", "Beta3.30rk"},
      {"a:b:c:d", "c:d"},
  };
  for (const auto& c : cases) {
    setpgm_ver(c.stamp);
    EXPECT_STREQ(pgm_ver(), c.want) << c.stamp;
  }
}

TEST_F(VersionTest, BannerLines) {
  setpgm_ver();
  EXPECT_EQ(test::stdout_of(banner),
            "TORVASK Ver. 3.31\nMerges a hierarchy of QEL netlists into one flat netlist.\n");
}

}  // namespace
}  // namespace torvask

namespace torvask {
namespace {

class BreakTest : public test::RunTest {};

TEST_F(BreakTest, InterruptOnlySetsTheFlagUntilAPollStopsTheRun) {
  setint();
  std::raise(SIGINT);  // would end the test binary without the handler
  EXPECT_EQ(breakflg, 1);
  int code = 0;
  std::string out = test::stdout_of([&] { code = test::exit_code_of(chkbreak); });
  EXPECT_EQ(code, 10);
  EXPECT_EQ(out, "TORVASK: Break detected.\n");
  // errexit has put the previous handling back.
  struct sigaction now;
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(BreakTest, EachBreakKeySetsTheFlagAndWriteSignalsAreIgnoredForTheRun) {
  struct Case {
    int sig;
    const char* name;
  } keys[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  const int all[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
  struct sigaction before[5];
  for (int i = 0; i < 5; ++i) sigaction(all[i], nullptr, &before[i]);
  std::signal(SIGHUP, SIG_DFL);  // a hangup ignored from outside would stay ignored
  for (const Case& c : keys) {
    breakflg = 0;
    setint();
    std::raise(c.sig);  // each would end the test binary without the handler
    EXPECT_EQ(breakflg, 1) << c.name;
    // A file-size limit and a closed pipe end nothing while the run lasts.
    std::raise(SIGXFSZ);
    std::raise(SIGPIPE);
    resetint();
  }
  breakflg = 0;
  // Afterwards every one of them has its previous handling again.
  for (int i = 0; i < 5; ++i) {
    struct sigaction now;
    sigaction(all[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, all[i] == SIGHUP ? SIG_DFL : before[i].sa_handler) << all[i];
  }
  sigaction(SIGHUP, &before[2], nullptr);
}

TEST_F(BreakTest, AHangupIgnoredBeforeTheRunStaysIgnored) {
  // A run started to outlive its terminal keeps running through a hangup.
  auto old = std::signal(SIGHUP, SIG_IGN);
  setint();
  std::raise(SIGHUP);
  EXPECT_EQ(breakflg, 0);
  resetint();
  struct sigaction now;
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  std::signal(SIGHUP, old);
}

TEST_F(BreakTest, PollWithoutBreakDoesNothing) { EXPECT_EQ(test::exit_code_of(chkbreak), -1); }

}  // namespace
}  // namespace torvask
