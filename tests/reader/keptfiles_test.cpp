// Kept netlist files: found again by the file's identity and state, read again
// when the file changed, bounded, and never a condition for a correct read.
#include "reader/keptfiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "common/testutil.h"
#include "reader/netparse.h"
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

// A file is kept from its second read in one state on; a record opens the
// kept bytes only while size and modification time are those the file was
// read with: the same size and time stand for the same bytes (the file is not
// read again), a change of either one reads it again.
TEST_F(KeptFiles, TheFileStateDecidesBetweenKeptAndNewBytes) {
  std::string name = test::scratch_dir() + "/cell.qel";
  test::write_file(name, "ZEBNET, 2\nEOF\n");
  settime(name, 1000000000, 111);
  qelfile* once = qelopenkept(name.c_str());
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(keptbytes(), 0u);  // a file read once costs nothing afterwards
  qelfile* a = qelopenkept(name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(keptbytes(), 14u);

  // Same size, same time: the kept bytes, not the new ones.
  test::write_file(name, "ZEBNET, 4\nEOF\n");
  settime(name, 1000000000, 111);
  qelfile* b = qelopenkept(name.c_str());
  EXPECT_EQ(bytesof(b), "ZEBNET, 2\nEOF\n");
  EXPECT_EQ(b->data, a->data);  // one text for both records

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
  for (qelfile* fp : {once, a, b, c, c2, d, d2}) qelclose(fp);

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
