#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/openwatch.h"
#include "common/testutil.h"
#include "support/sysunix.h"
#include "support/xfn.h"

namespace torvask {
namespace {

class SysTest : public test::RunTest {
 protected:
  std::string dir;
  void SetUp() override {
    // Cleared here and again in TearDown, so neither the caller's environment nor a value set by
    // the MachineType test reaches another test.
    unsetenv("MACHINE");
    RunTest::SetUp();
    dir = test::scratch_dir();
  }
  void TearDown() override {
    unsetenv("MACHINE");
    RunTest::TearDown();
  }
};

TEST_F(SysTest, FileStatus) {
  std::string f = dir + "/a.qel";
  EXPECT_EQ(tc_file_canwrite(f.c_str()), 1);
  test::write_file(f, "x");
  EXPECT_EQ(tc_file_canwrite(f.c_str()), 1);
  chmod(f.c_str(), 0444);
  EXPECT_EQ(tc_file_canwrite(f.c_str()), 0);
  EXPECT_EQ(tc_file_canwrite((dir + "\\a.qel").c_str()), 0);
  chmod(f.c_str(), 0644);
  EXPECT_EQ(isdir(dir.c_str()), 1);
  EXPECT_EQ(isdir(f.c_str()), 0);
  EXPECT_EQ(isdir((dir + "/none").c_str()), 0);
  EXPECT_EQ(hostpath("a\\b/c\\"), "a/b/c/");
  EXPECT_EQ(hostpath(nullptr), "");
}

TEST_F(SysTest, FcheckReportsErrorAndEnd) {
  std::string f = dir + "/out.qel";
  test::write_file(f, "");
  FILE* fp = std::fopen(f.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(test::stderr_of([&] { EXPECT_EQ(fcheck(fp, "out.qel"), 0); }), "");
  std::fputc('x', fp);  // writing a read-only stream sets its error indicator
  EXPECT_EQ(test::stderr_of([&] { EXPECT_EQ(fcheck(fp, "out.qel"), 1); }),
            "Error accessing file out.qel (possible disk full condition).\n");
  EXPECT_TRUE(std::ferror(fp));  // the stream is not changed
  // With the error indicator dropped, the read from the empty file leaves end-of-file as the sole
  // reason for the second report.
  std::clearerr(fp);
  std::fgetc(fp);  // end of file
  EXPECT_EQ(test::stderr_of([&] { EXPECT_EQ(fcheck(fp, "standard output"), 1); }),
            "Error accessing file standard output (possible disk full condition).\n");
  std::fclose(fp);
}

TEST_F(SysTest, MktempNameSequence) {
  mktemp_pid() = 1234;
  std::string base = dir + "/MRG";
  auto make = [&] {
    std::string t = base + "XXXXX";
    char* r = tc_mktemp(t.data());
    return r ? std::string(r) : std::string("(null)");
  };
  EXPECT_EQ(make(), base + "01234");
  test::write_file(base + "01234", "");
  EXPECT_EQ(make(), base + "a1234");
  for (char c = 'a'; c < 'z'; ++c) test::write_file(base + c + "1234", "");
  EXPECT_EQ(make(), base + "z1234");
  test::write_file(base + "z1234", "");
  EXPECT_EQ(make(), "(null)");

  mktemp_pid() = 1234567;  // more digits than X's: the last ones
  std::string t = dir + "/TXXX";
  EXPECT_STREQ(tc_mktemp(t.data()), (dir + "/T567").c_str());
  EXPECT_EQ(tc_mktemp(nullptr), nullptr);
  char empty[] = "";
  EXPECT_EQ(tc_mktemp(empty), nullptr);

  mktemp_pid() = 0;  // the real process id
  t = dir + "/PXXXXXXXXXX";
  std::string want = std::to_string(getpid());
  want = std::string(10 - want.size(), '0') + want;
  EXPECT_EQ(std::string(tc_mktemp(t.data())), dir + "/P" + want);
}

TEST_F(SysTest, MktempCreateIsExclusive) {
  mktemp_pid() = 1234;
  std::string base = dir + "/MRG";
  std::string t = base + "XXXXX";
  int fd = tc_mktemp_create(t.data());
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(t, base + "01234");
  // A link planted at the next name counts as taken and its target is untouched.
  std::string victim = dir + "/victim";
  test::write_file(victim, "keep");
  ASSERT_EQ(symlink(victim.c_str(), (base + "a1234").c_str()), 0);
  t = base + "XXXXX";
  fd = tc_mktemp_create(t.data());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(t, base + "b1234");
  EXPECT_EQ(test::read_file(victim), "keep");
  for (char c = 'c'; c <= 'z'; ++c) test::write_file(base + c + "1234", "");
  t = base + "XXXXX";
  EXPECT_EQ(tc_mktemp_create(t.data()), -1);
  t = dir + "/missing/MRGXXXXX";
  EXPECT_EQ(tc_mktemp_create(t.data()), -1);
}

TEST_F(SysTest, ExistenceTestsNeverOpenTheFile) {
  // Opening a FIFO would wait for the other end: no test here opens one, and
  // the kernel reports every open. The test holds each FIFO open itself, for
  // reading and writing, so that an open comes back at once and is seen; the
  // checks run on a thread of their own, and the test waits for them to end
  // or for an open, whichever comes first, then lets go of the FIFOs, which
  // ends a read of one.
  std::string fifo = dir + "/pipe.qel";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A FIFO or a link to nothing at a work-file name counts as taken.
  mktemp_pid() = 1234;
  const std::string workfifo = dir + "/MRG01234";
  ASSERT_EQ(mkfifo(workfifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", (dir + "/MRGa1234").c_str()), 0);

  std::vector<int> held;
  test::openwatch opened;
  for (const std::string& f : {fifo, workfifo}) {
    held.push_back(::open(f.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(held.back(), 0) << std::strerror(errno);
    ASSERT_TRUE(opened.watch(f)) << std::strerror(errno);
  }
  const int ended = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(ended, 0) << std::strerror(errno);
  context* run = &cur();  // the checks work on the test's run
  std::thread checks([&] {
    usecontext use(*run);
    EXPECT_EQ(ui_chkfn_ckext(fifo.c_str(), ".qel", UI_FORWRITE, nullptr, 0), UI_EXISTS);
    EXPECT_EQ(ui_chkfn(fifo.c_str(), ".qel", UI_FORREAD, nullptr), UI_OK);
    EXPECT_EQ(tc_file_canwrite(fifo.c_str()), 1);
    EXPECT_EQ(isdir(fifo.c_str()), 0);
    std::string t = dir + "/MRGXXXXX";
    EXPECT_STREQ(tc_mktemp(t.data()), (dir + "/MRGb1234").c_str());
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(ended, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  opened.wait_open_or(ended);
  for (int fd : held) ::close(fd);
  checks.join();
  ::close(ended);
  EXPECT_FALSE(opened.seen()) << "a FIFO was opened";
}

TEST_F(SysTest, NameInADirectoryThatMayNotBeSearched) {
  // It cannot be read, and it may exist, so it is not written either.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  std::string locked = dir + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
  EXPECT_EQ(ui_chkfn((locked + "/a.qel").c_str(), ".qel", UI_FORREAD, nullptr), UI_NOACCESS);
  EXPECT_EQ(ui_chkfn((locked + "/a.qel").c_str(), ".qel", UI_FORWRITE, nullptr), UI_EXISTS);
  chmod(locked.c_str(), 0755);
}

TEST_F(SysTest, TimeOfDayIsCtimeWithoutLineFeed) {
  unsetenv("SOURCE_DATE_EPOCH");
  char buf[64];
  std::memset(buf, 'z', sizeof buf);
  time_t before = std::time(nullptr);
  char* r = timeofday(buf);
  time_t after = std::time(nullptr);
  EXPECT_EQ(r, buf);
  std::string got = buf;
  EXPECT_EQ(got.size(), 24u);
  EXPECT_TRUE(std::regex_match(got, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                               "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << got;
  std::string c1 = std::string(std::ctime(&before)).substr(0, 24);
  std::string c2 = std::string(std::ctime(&after)).substr(0, 24);
  EXPECT_TRUE(got == c1 || got == c2) << got;
}

// A reproducible run: SOURCE_DATE_EPOCH, when it is a decimal count of seconds
// the time can be printed for, is the creation time, in UTC; anything else
// leaves the time of the run.
TEST_F(SysTest, SourceDateEpochFixesTheTime) {
  struct Case {
    const char* value;
    const char* want;  // null: the time of the run
  } cases[] = {
      {"0", "Thu Jan  1 00:00:00 1970"},
      {"1700000000", "Tue Nov 14 22:13:20 2023"},
      {"0000951782400", "Tue Feb 29 00:00:00 2000"},
      {"253402300799", "Fri Dec 31 23:59:59 9999"},
      {"253402300800", nullptr},  // a year of five digits
      {"99999999999999999999999", nullptr},
      {"", nullptr},
      {"-1", nullptr},
      {"12 ", nullptr},
      {"1e9", nullptr},
  };
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  setenv("TZ", "Europe/Berlin", 1);  // UTC whatever the local zone
  tzset();
  for (const Case& c : cases) {
    setenv("SOURCE_DATE_EPOCH", c.value, 1);
    char buf[64];
    const time_t before = std::time(nullptr);
    timeofday(buf);
    const time_t after = std::time(nullptr);
    if (c.want) {
      EXPECT_STREQ(buf, c.want) << c.value;
    } else {
      const std::string c1 = std::string(std::ctime(&before)).substr(0, 24);
      const std::string c2 = std::string(std::ctime(&after)).substr(0, 24);
      EXPECT_TRUE(buf == c1 || buf == c2) << c.value << ": " << buf;
    }
  }
  unsetenv("SOURCE_DATE_EPOCH");
  if (tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(SysTest, MachineType) {
  struct Case {
    const char* value;
    int want;
  } cases[] = {{nullptr, 1},   {"nec98xa", 3}, {"NEC9801", 2}, {"Nec98Ra", 4},
               {"NEC98DA", 5}, {"ibmpc", 1},   {"bogus", 1},   {"", 1}};
  for (const auto& c : cases) {
    if (c.value)
      setenv("MACHINE", c.value, 1);
    else
      unsetenv("MACHINE");
    machine() = 9;
    setmachine();
    EXPECT_EQ(machine(), c.want) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace torvask
