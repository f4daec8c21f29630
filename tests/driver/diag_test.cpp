#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "support/diag.h"

namespace torvask {
namespace {

class DiagTest : public test::RunTest {};

// Where a numbered message goes for each kind of report stream, and what it counts.
TEST_F(DiagTest, PrerrorStreamsAndCounter) {
  const std::string err284 = "ERROR 284:\n    Improper use of '-d' option.\n";
  const std::string warn282 = "Warning 282:\n    Unable to open report file r.mrg\n";

  // Before the report is open: standard output only.
  EXPECT_EQ(test::stdout_of([] { prerror("Improper use of '-d' option.\n", 1, 284); }), err284);
  EXPECT_EQ(errcnt(), 1);
  EXPECT_EQ(test::stdout_of([] { prerror("Unable to open report file r.mrg\n", 0, 282); }),
            warn282);
  EXPECT_EQ(errcnt(), 1);  // warnings are not counted

  // The report on standard error: the message is written once, to standard output.
  rptfp() = stderr;
  std::string out;
  std::string err = test::stderr_of(
      [&] { out = test::stdout_of([] { prerror("Unable to open report file r.mrg\n", 0, 282); }); });
  EXPECT_EQ(out, warn282);
  EXPECT_EQ(err, "");

  // The report on standard output: report copy, then console copy.
  rptfp() = stdout;
  EXPECT_EQ(test::stdout_of([] { prerror("Improper use of '-d' option.\n", 1, 284); }),
            err284 + err284);
  EXPECT_EQ(errcnt(), 2);

  // A report file gets the same lines.
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  rptfp() = fp;
  EXPECT_EQ(test::stdout_of([] { prerror("Improper use of '-d' option.\n", 1, 284); }), err284);
  std::rewind(fp);
  char buf[256] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
  EXPECT_EQ(std::string(buf, n), err284);
  std::fclose(fp);
  rptfp() = nullptr;
  EXPECT_EQ(errcnt(), 3);
  EXPECT_EQ(warncnt(), 0);
}

TEST_F(DiagTest, PmsgAndMessageBuffer) {
  EXPECT_EQ(test::stdout_of([] { pmsg("Symbol table overflow.\n"); }),
            "TORVASK: Symbol table overflow.\n");
  EXPECT_EQ(test::stdout_of([] { pmsg("no line feed"); }), "TORVASK: no line feed");
  // A long composed text is cut to the buffer, never beyond it.
  std::string big(5000, 'x');
  char* m = composemsg("%s", big.c_str());
  EXPECT_EQ(m, msg());
  EXPECT_EQ(std::string(msg()), big.substr(0, MSGSIZE - 1));
}

}  // namespace
}  // namespace torvask
