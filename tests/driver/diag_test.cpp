#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "support/diag.h"

namespace torvask {
namespace {

class DiagTest : public test::RunTest {};

// Where a numbered message goes for each kind of report stream, and what it counts.
TEST_F(DiagTest, HeadedMessageStreamsAndCounter) {
  const std::string err284 = "ERROR 284:\n    Improper use of '-d' option.\n";
  const std::string warn282 = "Warning 282:\n    Unable to open report file r.mrg\n";

  // Before the report is open: standard output only.
  EXPECT_EQ(test::stdout_of([] { say(msgs::E284_OPTION_VALUE, 'd'); }), err284);
  EXPECT_EQ(errcnt(), 1);
  EXPECT_EQ(test::stdout_of([] { say(msgs::W282_REPORT, "r.mrg"); }), warn282);
  EXPECT_EQ(errcnt(), 1);  // warnings are not counted

  // The report on standard error: the message is written once, to standard output.
  rptfp() = stderr;
  std::string out;
  std::string err =
      test::stderr_of([&] { out = test::stdout_of([] { say(msgs::W282_REPORT, "r.mrg"); }); });
  EXPECT_EQ(out, warn282);
  EXPECT_EQ(err, "");

  // The report on standard output: report copy, then console copy.
  rptfp() = stdout;
  EXPECT_EQ(test::stdout_of([] { say(msgs::E284_OPTION_VALUE, 'd'); }), err284 + err284);
  EXPECT_EQ(errcnt(), 2);

  // A report file gets the same lines.
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  rptfp() = fp;
  EXPECT_EQ(test::stdout_of([] { say(msgs::E284_OPTION_VALUE, 'd'); }), err284);
  std::rewind(fp);
  char buf[256] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
  EXPECT_EQ(std::string(buf, n), err284);
  std::fclose(fp);
  rptfp() = nullptr;
  EXPECT_EQ(errcnt(), 3);
  EXPECT_EQ(warncnt(), 0);
}

TEST_F(DiagTest, ProgramMessageOnTheConsoleOnly) {
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  rptfp() = fp;
  EXPECT_EQ(test::stdout_of([] { say(msgs::NAME_TABLE_FULL); }),
            "TORVASK: Symbol table overflow.\n");
  EXPECT_EQ(std::ftell(fp), 0L);  // nothing in the report
  rptfp() = nullptr;
  std::fclose(fp);
  EXPECT_EQ(errcnt(), 0);
  EXPECT_EQ(warncnt(), 0);
}

}  // namespace
}  // namespace torvask
