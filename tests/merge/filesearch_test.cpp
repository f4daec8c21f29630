// The search for a netlist's file answers as a fresh look at the directories
// would: a listing used again is one of a directory that has not changed.
#include "merge/filesearch.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/testutil.h"
#include "netlist/options.h"
#include "reader/keptfiles.h"

namespace torvask {
namespace {

// Runs the test body inside a scratch directory, so that names are relative
// and no directory outside it is listed.
class FileSearch : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    char buf[4096];
    old_ = getcwd(buf, sizeof buf);
    ASSERT_EQ(chdir(test::scratch_dir().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_.c_str()), 0);
    RunTest::TearDown();
  }
  // The file chosen for a lower-level netlist name.
  static std::string lookup(const std::string& name) {
    options opts{};
    char* dir = nullptr;
    return getfilenm(&opts, name.c_str(), &dir, 0);
  }
  std::string old_;
};

void mkdirs(std::initializer_list<const char*> dirs) {
  for (const char* d : dirs) ASSERT_EQ(::mkdir(d, 0777), 0) << d;
}

// Waits until the directory's change time tells every later change (the clock
// the file system stamps with has passed it): from then on a listing of the
// directory in this state is used again.
void settle(const char* dir) {
  struct stat st {};
  ASSERT_EQ(::stat(dir, &st), 0) << dir;
  while (!tellslaterchange(st.st_ctim, changeclock())) ::sched_yield();
}

// After each change of a directory the name is looked for again in the
// directory as it is now, also when the name was found, or not found, in it
// just before (its listing cached). A name found nowhere gives the last name
// tried: the base name in lower case, in the current directory.
TEST_F(FileSearch, AChangedDirectoryIsListedAgain) {
  auto mv = [](const char* from, const char* to) { ASSERT_EQ(std::rename(from, to), 0); };
  struct Case {
    const char* what;
    std::initializer_list<const char*> dirs, files;
    const char* name;
    const char* before;
    std::function<void()> change;
    const char* after;
  } cases[] = {
      {"an entry renamed to another case",
       {"a"},
       {"a/X.QEL"},
       "a/x",
       "a/X.QEL",
       [&] { mv("a/X.QEL", "a/X.Qel"); },
       "a/X.Qel"},
      {"a directory renamed to another case",
       {"Lib"},
       {"Lib/cell.qel"},
       "lib/cell",
       "Lib/cell.qel",
       [&] { mv("Lib", "LIB"); },
       "LIB/cell.qel"},
      {"an entry made after the name was not found",
       {"b"},
       {},
       "b/NEW",
       "new.map",
       [] { test::write_file("b/New.QEL", ""); },
       "b/New.QEL"},
      {"a directory made after the name was not found",
       {},
       {},
       "Deep/cell",
       "cell.map",
       [] {
         ASSERT_EQ(::mkdir("DEEP", 0777), 0);
         test::write_file("DEEP/Cell.qel", "");
       },
       "DEEP/Cell.qel"},
      {"an entry made before the one found in byte order",
       {"c"},
       {"c/Cell.QEL"},
       "c/CELL",
       "c/Cell.QEL",
       [] { test::write_file("c/CELL.QEl", ""); },
       "c/CELL.QEl"},
      {"the entry found removed",
       {"d"},
       {"d/A.QEL", "d/a.Qel"},
       "d/A",
       "d/A.QEL",
       [] { ASSERT_EQ(::unlink("d/A.QEL"), 0); },
       "d/a.Qel"},
      {"the only entry removed",
       {"e"},
       {"e/Y.QEL"},
       "e/y",
       "e/Y.QEL",
       [] { ASSERT_EQ(::unlink("e/Y.QEL"), 0); },
       "y.map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkdirs(c.dirs);
    for (const char* f : c.files) test::write_file(f, "");
    // Listed in a state that tells later changes, so that the listing is
    // used again if nothing tells it is stale.
    settle(".");
    for (const char* d : c.dirs) settle(d);
    EXPECT_EQ(lookup(c.name), c.before);
    EXPECT_EQ(lookup(c.name), c.before);
    c.change();
    EXPECT_EQ(lookup(c.name), c.after);
  }
}

// An unchanged directory is listed once however many names are looked up in
// it; a change lists that directory again, and only that one.
TEST_F(FileSearch, AnUnchangedDirectoryIsListedOnce) {
  mkdirs({"lib"});
  for (int i = 0; i < 100; ++i) test::write_file("lib/F" + std::to_string(i) + ".QEL", "");
  settle(".");
  settle("lib");
  ASSERT_EQ(lookup("lib/f0"), "lib/F0.QEL");
  const size_t listed = dirlistings();
  EXPECT_GT(listed, 0u);
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(lookup("lib/f" + n), "lib/F" + n + ".QEL");
  }
  EXPECT_EQ(dirlistings(), listed);

  test::write_file("lib/G.QEL", "");
  settle("lib");
  EXPECT_EQ(lookup("lib/g"), "lib/G.QEL");
  EXPECT_EQ(lookup("lib/f1"), "lib/F1.QEL");
  EXPECT_EQ(dirlistings(), listed + 1);
}

}  // namespace
}  // namespace torvask
