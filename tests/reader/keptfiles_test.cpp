// Kept netlist files: found again by the file's identity and state, read again
// when the file changed, bounded, and never a condition for a correct read.
#include "reader/keptfiles.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common/testutil.h"
#include "reader/netparse.h"
#include "support/context.h"
#include "support/inputfiles.h"

namespace torvask {
namespace {

using test::RunTest;

using KeptFiles = RunTest;

std::string bytesof(qelfile* fp) { return std::string(fp->data, fp->len); }

// Sets the modification time of a file (seconds and nanoseconds).
void settime(const std::string& name, time_t sec, long nsec) {
  struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), t, 0), 0);
}

struct stat statof(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st;
}

// Waits until the file's change time tells every later change, that is until
// the clock the file system stamps with has passed it: from then on a read of
// the file in this state is kept and served again.
void settle(const std::string& name) {
  const struct timespec changed = statof(name).st_ctim;
  while (!tellslaterchange(changed, changeclock())) ::sched_yield();
}

// A file is kept from its second read in one state on; a record opens the
// kept bytes only while size, modification time and change time are those the
// file was read with: the same state stands for the same bytes (the file is
// not read again), a change of any one reads it again. A rewrite that puts the
// modification time back still moves the change time.
TEST_F(KeptFiles, TheFileStateDecidesBetweenKeptAndNewBytes) {
  std::string name = test::scratch_dir() + "/cell.qel";
  test::write_file(name, "ZEBNET, 2\nEOF\n");
  settime(name, 1000000000, 111);
  settle(name);
  qelfile* once = qelopenkept(name.c_str());
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(keptbytes(), 0u);  // a file read once costs nothing afterwards
  qelfile* a = qelopenkept(name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(keptbytes(), 14u);

  // Unchanged: the kept bytes, the file is not read again.
  qelfile* same = qelopenkept(name.c_str());
  EXPECT_EQ(same->data, a->data);  // one text for both records

  // Rewritten with the same size and time: the new bytes.
  test::write_file(name, "ZEBNET, 4\nEOF\n");
  settime(name, 1000000000, 111);
  ASSERT_EQ(statof(name).st_size, 14);
  qelfile* b = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(b), "ZEBNET, 4\nEOF\n");
  EXPECT_NE(b->data, a->data);
  EXPECT_EQ(keptbytes(), 0u);  // the old bytes are gone, the new ones read once

  // The time differs in its nanoseconds only: read again, and kept from
  // its second read in that state.
  settime(name, 1000000000, 112);
  qelfile* c = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(c), "ZEBNET, 4\nEOF\n");
  EXPECT_EQ(keptbytes(), 0u);
  qelfile* c2 = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(c2), "ZEBNET, 4\nEOF\n");
  EXPECT_EQ(keptbytes(), 14u);
  // The size differs, the time is the first one again: read again.
  test::write_file(name, "ZEBNET, 1\n\nEOF\n");
  settime(name, 1000000000, 111);
  qelfile* d = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(d), "ZEBNET, 1\n\nEOF\n");
  qelfile* d2 = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(d2), "ZEBNET, 1\n\nEOF\n");
  EXPECT_EQ(keptbytes(), 15u);  // the file's bytes are kept once, the newest

  // Records opened before keep reading their own bytes.
  EXPECT_EQ(bytesof(once), "ZEBNET, 2\nEOF\n");
  EXPECT_EQ(bytesof(a), "ZEBNET, 2\nEOF\n");
  EXPECT_EQ(bytesof(c), "ZEBNET, 4\nEOF\n");
  for (qelfile* fp : {once, a, same, b, c, c2, d, d2}) qelclose(fp);

  // Dropped files are read again and kept again from the second read on.
  dropkept();
  EXPECT_EQ(keptbytes(), 0u);
  qelclose(qelopenkept(name.c_str()));
  EXPECT_EQ(keptbytes(), 0u);

  // A missing file, or no regular file, opens nothing and keeps nothing.
  EXPECT_EQ(qelopenkept((name + ".absent").c_str()), nullptr);
  EXPECT_EQ(qelopenkept(test::scratch_dir().c_str()), nullptr);
  EXPECT_EQ(qelopenkept(nullptr), nullptr);
  EXPECT_EQ(keptbytes(), 0u);
}

// However a kept file is rewritten with its size and times put back as they
// were, the next open gives the new bytes, as a fresh read would, and records
// opened before keep the old ones. So also when the rewrite comes right after
// the reads, within one tick of a coarse clock that stamps both changes alike.
TEST_F(KeptFiles, ARewriteKeepingSizeAndTimesIsReadAgain) {
  using rewrite = void (*)(const std::string& name, const std::string& text);
  // The times the file had before, put back after the new bytes.
  static auto putback = [](const std::string& name, const struct stat& old) {
    struct timespec t[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), t, 0), 0);
  };
  struct Case {
    const char* how;
    rewrite apply;
  } ways[] = {
      {"truncated and written",
       [](const std::string& name, const std::string& text) {
         const struct stat old = statof(name);
         test::write_file(name, text);
         putback(name, old);
       }},
      {"written over in place",
       [](const std::string& name, const std::string& text) {
         const struct stat old = statof(name);
         int fd = ::open(name.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
         ::close(fd);
         putback(name, old);
       }},
      {"replaced by another file",
       [](const std::string& name, const std::string& text) {
         const struct stat old = statof(name);
         test::write_file(name + ".new", text);
         putback(name + ".new", old);
         ASSERT_EQ(::rename((name + ".new").c_str(), name.c_str()), 0);
       }},
  };
  for (const Case& way : ways) {
    for (bool wait : {true, false}) {
      SCOPED_TRACE(std::string(way.how) + (wait ? ", after the stamp settled" : ", at once"));
      std::string name = test::scratch_dir() + "/cell.qel";
      test::write_file(name, "ZEBNET, 2\nEOF\n");
      if (wait) settle(name);
      qelclose(qelopenkept(name.c_str()));
      qelfile* old = qelopenkept(name.c_str());  // kept from here on
      EXPECT_EQ(keptbytes(), 14u);
      const struct stat before = statof(name);
      way.apply(name, "ZEBNET, 4\nEOF\n");
      const struct stat now = statof(name);
      ASSERT_EQ(now.st_size, before.st_size);
      ASSERT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
      ASSERT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      qelfile* fresh = qelopenkept(name.c_str());
      EXPECT_EQ(bytesof(fresh), "ZEBNET, 4\nEOF\n");
      EXPECT_EQ(bytesof(old), "ZEBNET, 2\nEOF\n");
      qelclose(fresh);
      qelclose(old);
      dropkept();
    }
  }
}

// A change time tells later changes once the clock has passed it by the
// grain of the stamps, read from the stamp's trailing zero digits: a coarse
// stamp would give a change within the same grain the same time.
TEST(ChangeTime, TellsLaterChangesOnceTheClockPassedItsGrain) {
  struct Case {
    struct timespec changed, clock;
    bool tells;
  } cases[] = {
      {{100, 123456789}, {100, 123456789}, false},  // the same tick
      {{100, 123456789}, {100, 123456790}, true},   // nanosecond stamps
      {{100, 123456789}, {99, 999999999}, false},   // the clock behind the stamp
      {{100, 123456789}, {101, 0}, true},
      {{100, 123456000}, {100, 123456999}, false},  // microsecond stamps
      {{100, 123456000}, {100, 123457000}, true},
      {{100, 500000000}, {100, 599999999}, false},  // tenths of a second
      {{100, 500000000}, {100, 600000000}, true},
      {{100, 0}, {101, 999999999}, false},  // whole seconds: two at least
      {{100, 0}, {102, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tellslaterchange(c.changed, c.clock), c.tells)
        << c.changed.tv_sec << "." << c.changed.tv_nsec << " at " << c.clock.tv_sec << "."
        << c.clock.tv_nsec;
}

// Each record scans the kept bytes from the start with its own state: the
// same fields, line numbers and messages at every read of the file.
TEST_F(KeptFiles, EveryRecordScansTheBytesAfresh) {
  std::string name = test::scratch_dir() + "/cell.qel";
  const char text[] = "SIG, A\r\n\n  PIN, x\0y, left\t over\n";
  test::write_file(name, std::string(text, sizeof text - 1));
  auto transcript = [&] {
    qelfile* fp = qelopenkept(name.c_str());
    std::string got;
    // One step at a time: the operands of + are read in no fixed order.
    auto record = [&] {
      int code = rectype(fp);
      const char* f = nextfield(fp);
      got += std::to_string(code) + " " + f + " line " + std::to_string(fp->linenum) + "\n";
    };
    std::string out = test::stdout_of([&] {
      scanner_start(fp);
      record();
      nextrec(fp);
      record();
      nextrec(fp);
      got += "end " + std::to_string(nextrec(fp)) + "\n";
    });
    qelclose(fp);
    return got + "printed:\n" + out;
  };
  const std::string want =
      "9 A line 1\n"
      "4 xy line 3\n"
      "end -1\n"
      "printed:\n"
      "WARNING 11 at line 3: Input ignored: ' left\t over'.\n";
  EXPECT_EQ(transcript(), want);
  EXPECT_EQ(transcript(), want);
  EXPECT_EQ(keptbytes(), sizeof text - 1);
  EXPECT_EQ(transcript(), want);
}

// The bound holds the kept bytes; the least recently used file goes first, a
// file beyond the bound is read but never kept, and a bound of zero keeps
// nothing at all while every read still gives the file's bytes.
TEST_F(KeptFiles, TheBoundDropsTheLeastRecentlyUsedFile) {
  std::string dir = test::scratch_dir();
  test::write_file(dir + "/a.qel", std::string(100, 'a'));
  test::write_file(dir + "/b.qel", std::string(100, 'b'));
  test::write_file(dir + "/c.qel", std::string(100, 'c'));
  test::write_file(dir + "/big.qel", std::string(300, 'x'));
  setkeptlimit(250);
  // Reads a file twice (the second read keeps it) and gives its bytes.
  auto readall = [&](const char* base) {
    qelclose(qelopenkept((dir + "/" + base).c_str()));
    qelfile* fp = qelopenkept((dir + "/" + base).c_str());
    std::string got = bytesof(fp);
    qelclose(fp);
    return got;
  };
  readall("a.qel");
  readall("b.qel");
  readall("a.qel");  // a is now used more recently than b
  EXPECT_EQ(keptbytes(), 200u);
  readall("c.qel");  // b goes
  EXPECT_EQ(keptbytes(), 200u);
  test::write_file(dir + "/b.qel", std::string(100, 'B'));
  test::write_file(dir + "/a.qel", std::string(100, 'A'));
  settime(dir + "/a.qel", 1, 0);
  settime(dir + "/b.qel", 1, 0);
  EXPECT_EQ(readall("b.qel"), std::string(100, 'B'));  // read again: it was dropped
  EXPECT_EQ(readall("big.qel"), std::string(300, 'x'));
  EXPECT_EQ(keptbytes(), 200u);

  setkeptlimit(0);
  EXPECT_EQ(keptbytes(), 0u);
  EXPECT_EQ(readall("a.qel"), std::string(100, 'A'));
  EXPECT_EQ(readall("a.qel"), std::string(100, 'A'));
  EXPECT_EQ(keptbytes(), 0u);
}

// The kept files and the open records belong to the run: another run keeps
// and bounds its own, and a run that ends with records still open (a fatal
// stop inside the reader) gives back every reference it held on their bytes,
// the kept ones included, while bytes still held elsewhere stay readable.
TEST_F(KeptFiles, EachRunKeepsItsOwnFilesAndReleasesThemAtItsEnd) {
  std::string name = test::scratch_dir() + "/cell.qel";
  test::write_file(name, "ZEBNET, 2\nEOF\n");
  settle(name);
  qelclose(qelopenkept(name.c_str()));
  qelfile* mine = qelopenkept(name.c_str());
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(keptbytes(), 14u);

  auto other = std::make_unique<context>();
  qeltext* held = nullptr;
  {
    usecontext use(*other);
    EXPECT_EQ(keptbytes(), 0u);
    EXPECT_EQ(qelopencount(), 0u);
    qelclose(qelopenkept(name.c_str()));
    qelfile* kept = qelopenkept(name.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(keptbytes(), 14u);
    EXPECT_NE(kept->data, mine->data);  // read by this run, not taken from the other
    qelfile* again = qelopenkept(name.c_str());
    EXPECT_EQ(again->data, kept->data);
    scanner_start(again);  // line-tagged messages name its lines
    held = kept->text;
    ++held->refs;
    EXPECT_EQ(held->refs, 4);  // the kept copy, two records and this test
  }
  EXPECT_EQ(keptbytes(), 14u);
  EXPECT_EQ(qelopencount(), 1u);
  other.reset();  // ends with two records open and one file kept
  EXPECT_EQ(held->refs, 1);
  EXPECT_EQ(std::string(held->data, held->len), "ZEBNET, 2\nEOF\n");
  qelrelease(held);

  // The bound is the run's own: a bound of zero in another run drops nothing here.
  {
    context third;
    usecontext use(third);
    setkeptlimit(0);
  }
  EXPECT_EQ(keptbytes(), 14u);
  EXPECT_EQ(bytesof(mine), "ZEBNET, 2\nEOF\n");
  qelfile* same = qelopenkept(name.c_str());
  EXPECT_EQ(same->data, mine->data);
  qelclose(same);
  qelclose(mine);
}

// A kept file is still a file read in this run, however it is opened: the
// output must never replace it.
TEST_F(KeptFiles, AKeptFileCountsAsAnInputAtEveryOpen) {
  std::string name = test::scratch_dir() + "/cell.qel";
  test::write_file(name, "ZEBNET, 2\n");
  qelclose(qelopenkept(name.c_str()));
  reset_inputfiles();
  EXPECT_FALSE(isinputfile(name.c_str()));
  qelclose(qelopenkept(name.c_str()));
  EXPECT_TRUE(isinputfile(name.c_str()));
}

}  // namespace
}  // namespace torvask
