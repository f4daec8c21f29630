#include "driver/cmdline.h"
#include "merge/filesearch.h"

#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/openwatch.h"
#include "common/testutil.h"
#include "common/usagetext.h"
#include "netlist/netlist.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::exit_code_of;
using test::stdout_of;

using test::kUsage;

// Runs the test body inside a scratch directory.
class CmdlineTest : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    char buf[4096];
    old_ = getcwd(buf, sizeof buf);
    dir_ = test::scratch_dir();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_.c_str()), 0);
    RunTest::TearDown();
  }
  static void touch(const std::string& name, time_t when) {
    test::write_file(name, "0\n");
    struct utimbuf t {
      when, when
    };
    utime(name.c_str(), &t);
  }
  // Parses the arguments; returns the exit code (-1 when parsing returned).
  int parse(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), "torvask");
    store_ = args;
    ptrs_.clear();
    for (auto& a : store_) ptrs_.push_back(a.data());
    ptrs_.push_back(nullptr);
    opts_ = alocT<options>();
    initnetwork(&top_);
    int code = 0;
    std::string text = stdout_of([&] {
      code = exit_code_of(
          [&] { parseargs(static_cast<int>(store_.size()), ptrs_.data(), opts_, top_); });
    });
    if (out) *out = text;
    return code;
  }
  std::string old_, dir_;
  std::vector<std::string> store_;
  std::vector<char*> ptrs_;
  options* opts_ = nullptr;
  network* top_ = nullptr;
};

TEST_F(CmdlineTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string before_usage;
  } cases[] = {
      {{}, ""},
      {{"a", "b", "c"}, "ERROR 283:\n    Too many file names - check usage of program.\n"},
      {{"a", "b", "-d"}, "ERROR 284:\n    Improper use of '-d' option.\n"},
      {{"a", "-o", "-q", "b"}, "ERROR 284:\n    Improper use of '-o' option.\n"},
      {{"a", "-oreport.txt", "b"},
       "UIERR 1001: report.txt has an invalid filetype extension.\n"
       "            '.mrg' is the required extension.\n\n"},
      {{"-f", "a", "b"}, ""},
      {{"a"}, ""},
      {{"-f"}, ""},
  };
  for (auto& c : cases) {
    std::string out;
    EXPECT_EQ(parse(c.args, &out), 1);
    EXPECT_EQ(out, c.before_usage + kUsage) << (c.args.empty() ? "" : c.args[0]);
  }
  EXPECT_GT(errcnt(), 0);
}

TEST_F(CmdlineTest, OptionsAndValues) {
  touch("design.qel", 1000);
  ASSERT_EQ(parse({"-ad", "design", "-P3A", "-X", "-q", "-h", "-d", "lib", "-orep", "out"}), -1);
  EXPECT_TRUE(opts_->abbrev);
  EXPECT_TRUE(opts_->quiet);
  EXPECT_TRUE(opts_->hierids);
  EXPECT_FALSE(opts_->tostdout);
  EXPECT_EQ(qelonly(), 1);
  EXPECT_STREQ(opts_->parttype, "3A");
  EXPECT_STREQ(top_->parttype, "3A");
  EXPECT_STREQ(opts_->infile, "design.qel");
  EXPECT_STREQ(opts_->outfile, "out.qel");
  EXPECT_STREQ(opts_->report, "rep.mrg");
  ASSERT_NE(opts_->dirs, nullptr);
  EXPECT_STREQ(opts_->dirs->str, "d");
  ASSERT_NE(opts_->dirs->next, nullptr);
  EXPECT_STREQ(opts_->dirs->next->str, "lib");
  EXPECT_EQ(opts_->dirs->next->next, nullptr);
}

// The output name may exist and keep any extension; a directory is refused.
TEST_F(CmdlineTest, OutputNameCheck) {
  touch("design.qel", 1000);
  touch("old.qel", 1000);
  mkdir("outdir.qel", 0777);
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"out.net", "out.net"}, {"old", "old.qel"}, {"lib\\o", "lib\\o.qel"}};
  for (const auto& c : cases) {
    ASSERT_EQ(parse({"design", c.name}), -1) << c.name;
    EXPECT_STREQ(opts_->outfile, c.want);
  }
  std::string out;
  EXPECT_EQ(parse({"design", "outdir"}, &out), 1);
  EXPECT_EQ(out, std::string("UIERR 1005: outdir.qel is a directory, not a file.\n"
                             "            Specify a filename.\n\n") +
                     kUsage);
  // Too many names is found before the third name is looked at.
  EXPECT_EQ(parse({"design", "out", "outdir"}, &out), 1);
  EXPECT_EQ(
      out, std::string("ERROR 283:\n    Too many file names - check usage of program.\n") + kUsage);
  // An existing report is accepted; a report that is a directory is not.
  touch("rep.mrg", 1000);
  mkdir("rdir.mrg", 0777);
  ASSERT_EQ(parse({"-o", "rep", "design", "out"}), -1);
  EXPECT_STREQ(opts_->report, "rep.mrg");
  EXPECT_EQ(parse({"-ordir", "design", "out"}, &out), 1);
  EXPECT_EQ(out, std::string("UIERR 1005: rdir.mrg is a directory, not a file.\n"
                             "            Specify a filename.\n\n") +
                     kUsage);
}

TEST_F(CmdlineTest, LaterUpperCaseLetterIgnoredAndStdout) {
  touch("design.qel", 1000);
  ASSERT_EQ(parse({"-qA", "-f", "design"}), -1);
  EXPECT_TRUE(opts_->quiet);
  EXPECT_FALSE(opts_->abbrev);
  EXPECT_TRUE(opts_->tostdout);
  EXPECT_EQ(opts_->outfile, nullptr);
}

TEST_F(CmdlineTest, UnknownPartType) {
  std::string out;
  EXPECT_EQ(parse({"-p5x", "a", "b"}, &out), 1);
  EXPECT_EQ(out, "ERROR 241: Unknown part type 5x specified.\n");
}

TEST_F(CmdlineTest, QelOrMapByExtensionAndDate) {
  struct Case {
    time_t qel, map;  // 0: file absent
    const char* name;
    int x;
    const char* want;
    const char* said;
  } cases[] = {
      {1000, 2000, "design", 0, "design.map", ""},
      {2000, 1000, "design", 0, "design.qel", ""},
      {1000, 1000, "design", 0, "design.map", ""},
      {1000, 0, "design", 0, "design.qel", ""},
      {0, 1000, "design", 0, "design.map", ""},
      {0, 0, "design", 0, "design.map", ""},
      {1000, 2000, "design.qel", 0, "design.qel", ""},
      {2000, 1000, "design.MAP", 0, "design.map", ""},
      {1000, 2000, "design.map", 1, "design.qel",
       "Warning 223: Only .qel files will be read when using the -x option.\n"},
      {1000, 2000, "design", 1, "design.qel", ""},
      {1000, 0, "design.net", 0, "design.qel",
       "Warning 224: Invalid extension '.net' on filename 'design.net'.\nWill use '.qel' "
       "extension.\n"},
  };
  for (auto& c : cases) {
    unlink("design.qel");
    unlink("design.map");
    if (c.qel) touch("design.qel", c.qel);
    if (c.map) touch("design.map", c.map);
    qelonly() = c.x;
    options opts{};
    char* got = nullptr;
    std::string out = stdout_of([&] { got = getfilenm(&opts, c.name, &opts.indir, 1); });
    EXPECT_STREQ(got, c.want) << c.name << " " << c.qel << " " << c.map;
    EXPECT_EQ(out, c.said) << c.name;
  }
}

TEST_F(CmdlineTest, DirectorySearchAndLetterCase) {
  mkdir("lib", 0777);
  mkdir("sub", 0777);
  mkdir("Other", 0777);
  touch("lib/cell.qel", 1000);
  touch("lib/next.qel", 1000);
  touch("sub/MixedCase.QEL", 1000);
  touch("sub/MIXEDCASE.qel", 1000);
  touch("sub/next.qel", 1000);
  touch("Other/Deep.QEL", 1000);
  options opts{};
  opts.dirs = alocT<strnode>();
  opts.dirs->str = stralloc("nowhere");
  opts.dirs->next = alocT<strnode>();
  opts.dirs->next->str = stralloc("lib");
  char* dir = nullptr;
  // Found through the -d list; a missing file yields the last name tried.
  EXPECT_STREQ(getfilenm(&opts, "CELL", &dir, 0), "lib/cell.qel");
  EXPECT_STREQ(getfilenm(&opts, "absent", &dir, 0), "lib/absent.map");
  EXPECT_EQ(dir, nullptr);
  // Each component is matched without regard to case, the first entry by byte order.
  EXPECT_STREQ(getfilenm(&opts, "Sub/mixedcase", &dir, 0), "sub/MIXEDCASE.qel");
  EXPECT_STREQ(dir, "Sub/");  // remembered as written
  unlink("sub/MIXEDCASE.qel");
  EXPECT_STREQ(getfilenm(&opts, "Sub/mixedcase", &dir, 0), "sub/MixedCase.QEL");
  // The next name without a path is looked for in the remembered directory first.
  EXPECT_STREQ(getfilenm(&opts, "next", &dir, 0), "sub/next.qel");
  // A directory whose name holds capitals is found as written.
  char* other = nullptr;
  EXPECT_STREQ(getfilenm(&opts, "Other/deep", &other, 0), "Other/Deep.QEL");
  // A -d directory is used as written, the base name in lower case.
  options odir{};
  odir.dirs = alocT<strnode>();
  odir.dirs->str = stralloc("Other");
  char* none = nullptr;
  EXPECT_STREQ(getfilenm(&odir, "DEEP", &none, 0), "Other/Deep.QEL");
}

// A name is looked for as written, then in lower case, then component by
// component without regard to case; only regular files count as netlists.
TEST_F(CmdlineTest, NameLookupOrder) {
  for (const char* d : {"Lib", "both", "many", "dirs", "dirs/A.qel", "two", "two/lib", "fifo", "d2",
                        "d2/x.map", "d3", "d3/y.qel", "Ann", "Ann/lib", "mix", "mix/CELL.qel"})
    ASSERT_EQ(mkdir(d, 0777), 0) << d;
  for (const char* f :
       {"Lib/inner.qel", "both/Cell.qel", "both/cell.qel", "many/NET.qel", "many/Net.qel",
        "many/net.QEL", "dirs/a.QEL", "two/LIB", "two/lib/x.qel", "fifo/CELL.qel", "d2/x.qel",
        "Ann/lib/cell.qel", "mix/CELLX.qel", "mix/Cell.qel"})
    touch(f, 1000);
  ASSERT_EQ(mkfifo("fifo/cell.qel", 0666), 0);
  const std::string abs = dir_ + "/Ann/lib/cell.qel";
  std::string absupper = dir_ + "/ANN/LIB/CELL";
  struct Case {
    std::string name;
    int top;
    std::string want;
  } cases[] = {
      {"Lib/inner", 0, "Lib/inner.qel"},
      {"LIB/Inner", 0, "Lib/inner.qel"},
      {"Lib\\INNER", 0, "Lib\\inner.qel"},  // separators stay as written
      {"Lib/INNER.QEL", 1, "Lib/inner.qel"},
      {dir_ + "/Ann/lib/cell", 0, abs},
      {absupper, 0, abs},
      {"both/Cell", 0, "both/Cell.qel"},  // as written before lower case
      {"both/CELL", 0, "both/cell.qel"},
      {"many/nEt", 0, "many/NET.qel"},    // first of several by byte order
      {"mix/cell", 0, "mix/Cell.qel"},    // past a directory and a name between them in byte order
      {"dirs/A", 0, "dirs/a.QEL"},        // a directory is no netlist
      {"two/Lib/x", 0, "two/lib/x.qel"},  // a file is no directory
      {"fifo/cell", 0, "fifo/CELL.qel"},  // nor is a FIFO a netlist
      {"d2/x", 0, "d2/x.qel"},            // a directory's date counts for nothing
      {"d3/y", 0, "y.map"},               // none exists: the last name tried
      {"Lib/Absent", 0, "absent.map"},
  };
  for (const auto& c : cases) {
    options opts{};
    char* slot = nullptr;
    EXPECT_STREQ(getfilenm(&opts, c.name.c_str(), &slot, c.top), c.want.c_str()) << c.name;
  }
}

// Waits until the clock the file system stamps with has passed the last
// change of dir far enough that any change made from now on moves its change
// time (100 ms past a stamp with nanoseconds, two seconds past one in whole
// seconds): a listing made from then on stands for the directory as long as
// its stamps stay the same, so a file search may use it again.
void settle(const char* dir) {
  struct stat st {};
  ASSERT_EQ(::stat(dir, &st), 0) << dir;
  const long long grain = st.st_ctim.tv_nsec ? 100'000'000LL : 2'000'000'000LL;
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const long long gap =
        (static_cast<long long>(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000LL +
        (now.tv_nsec - st.st_ctim.tv_nsec);
    if (gap >= grain) return;
    ::sched_yield();
  }
}

// A large library directory is read once, not once per netlist looked up:
// the kernel reports each open of the directory, and after the first look-up
// none comes, however many follow.
TEST_F(CmdlineTest, SearchThroughLargeDirectoryIsNotRepeated) {
  mkdir("big", 0777);
  for (int i = 0; i < 10000; ++i) test::write_file("big/f" + std::to_string(i) + ".qel", "");
  mkdir("cells", 0777);
  touch("cells/cell.qel", 1000);
  settle(".");
  settle("big");
  test::openwatch opened;
  ASSERT_TRUE(opened.watch("big")) << std::strerror(errno);
  options opts{};
  opts.indir = stralloc("big/");
  opts.dirs = alocT<strnode>();
  opts.dirs->str = stralloc("cells");
  // Only the first look-up lists the large directory, and none opens
  // anything in it.
  int listed = 0, again = -1;
  for (int i = 0; i < 2000; ++i) {
    char* slot = nullptr;
    ASSERT_STREQ(getfilenm(&opts, "CELL", &slot, 0), "cells/cell.qel");
    if (opened.seen()) {
      ++listed;
      if (i > 0 && again < 0) again = i;
    }
  }
  EXPECT_EQ(listed, 1) << "first listed again by look-up " << again;
  EXPECT_EQ(again, -1);
}

}  // namespace
}  // namespace torvask
