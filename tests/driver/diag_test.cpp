#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "support/diag.h"
#include "support/runlog.h"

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

// The two message forms of the frames that name a line, and the instance line
// of a message said while a msgabout lives: on every stream a message goes to.
TEST_F(DiagTest, GnuFormNamesFileLineAndInstance) {
  long long line = 7;
  auto path = [](const void* p) { return std::string(static_cast<const char*>(p)); };
  struct {
    msgform form;
    const char* file;      // the file the scanner names; null for none
    const char* instance;  // the instance path of a msgabout; null for none
    std::string reader, merge;
  } cases[] = {
      {msgform::PLAIN, "lib/a.qel", "U1/U7", "ERROR 1 at line 7: Field too long.\n",
       "Warning 260: Parameter 'FAST' on non-primitive symbol U7 ignored.\n"},
      {msgform::GNU, "lib/a.qel", "U1/U7", "lib/a.qel:7: ERROR 1: Field too long.\n",
       "Warning 260: Parameter 'FAST' on non-primitive symbol U7 ignored.\n"
       "    instance: U1/U7\n"},
      // A file not known keeps the plain frame; the top level has no path.
      {msgform::GNU, nullptr, "", "ERROR 1 at line 7: Field too long.\n",
       "Warning 260: Parameter 'FAST' on non-primitive symbol U7 ignored.\n"},
      // Outside a msgabout nothing is added.
      {msgform::GNU, "a.qel", nullptr, "a.qel:7: ERROR 1: Field too long.\n",
       "Warning 260: Parameter 'FAST' on non-primitive symbol U7 ignored.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "-") + " " + (c.instance ? c.instance : "-"));
    setmsgform(c.form);
    setmsgline(&line, c.file);
    std::FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    rptfp() = fp;
    std::string out = test::stdout_of([&] {
      say(msgs::E1_FIELD_LONG);
      say(msgs::W11_INPUT_IGNORED, "x");
    });
    const std::string warning = c.form == msgform::GNU && c.file
                                    ? std::string(c.file) + ":7: WARNING 11: Input ignored: 'x'.\n"
                                    : "WARNING 11 at line 7: Input ignored: 'x'.\n";
    EXPECT_EQ(out, c.reader + warning);
    out = test::stdout_of([&] {
      if (!c.instance) return say(msgs::W260_FLAG, "FAST", "U7");
      const msgabout about(c.instance, path);
      say(msgs::W260_FLAG, "FAST", "U7");
    });
    EXPECT_EQ(out, c.merge);
    // The report gets the same merge message (reader messages go to the console only).
    std::rewind(fp);
    char buf[512] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
    EXPECT_EQ(std::string(buf, n), c.merge);
    rptfp() = nullptr;
    std::fclose(fp);
  }
  // A msgabout ends with its scope, and the one outside it is current again.
  setmsgform(msgform::GNU);
  const std::string out = test::stdout_of([&] {
    const msgabout outer("U1", path);
    {
      const msgabout inner("U1/U2", path);
      say(msgs::W292_LOC_SYNTAX, "U2");
    }
    say(msgs::W292_LOC_SYNTAX, "U1");
  });
  EXPECT_EQ(out,
            "Warning 292:  Not acceptable syntax for LOC statement on non-primitive symbol U2\n"
            "Not propogating LOC statement to lower-level files\n    instance: U1/U2\n"
            "Warning 292:  Not acceptable syntax for LOC statement on non-primitive symbol U1\n"
            "Not propogating LOC statement to lower-level files\n    instance: U1\n");
  setmsgline(nullptr);
}

// The log of a run gives each message the file of its line and the instance
// it is about, whatever the form.
TEST_F(DiagTest, TheRunLogKeepsFileAndInstanceOfEachMessage) {
  for (msgform form : {msgform::PLAIN, msgform::GNU}) {
    test::newrun();
    setmsgform(form);
    runlog_start();
    setmsgwatch([](msgkind kind, int number, const char* text, const msgwhere& where) {
      runlog_msg(kind, number, text, where);
    });
    int top = 0, sub = 0;  // stand for the networks
    long long line = 3;
    runlog_topfile(&top, "top.qel", true);
    runlog_subfile(&sub, &top, "U1", "cell.qel", true);
    setmsgline(&line, "cell.qel");
    auto path = [](const void*) { return std::string("U1"); };
    test::stdout_of([&] {
      say(msgs::W11_INPUT_IGNORED, "x");
      const msgabout about(&sub, path);
      say(msgs::W260_FLAG, "FAST", "U1");
      const msgabout unknown(&line, path);  // a network the log does not know
      say(msgs::W260_FLAG, "SLOW", "U1");
    });
    setmsgline(nullptr);
    const std::vector<loggedmsg>& m = runlog_messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].file, "cell.qel");
    EXPECT_EQ(m[0].line, 3);
    EXPECT_EQ(m[0].where, 1u);
    EXPECT_EQ(m[1].file, "");
    EXPECT_EQ(m[1].line, 0);
    EXPECT_EQ(m[1].where, 1u);
    EXPECT_EQ(m[2].where, NOWHERE);
    EXPECT_EQ(runlog_name(1), "U1");
    EXPECT_EQ(runlog_up(1), 0u);
    EXPECT_EQ(runlog_up(0), NOWHERE);
    setmsgwatch(nullptr);
  }
}

}  // namespace
}  // namespace torvask
