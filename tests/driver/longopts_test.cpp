// Long options on the whole command line: what each prints, on which stream,
// with which exit code, and that the ones that add a file change no other byte.
#include "driver/longopts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "common/usagetext.h"
#include "driver/wholerun.h"

namespace torvask {
namespace {

const std::string kBanner =
    "TORVASK Ver. 3.31\nMerges a hierarchy of QEL netlists into one flat netlist.\n";
const std::string kUsage = test::kUsage;

std::string unknown(const std::string& arg) { return "TORVASK: unknown option '" + arg + "'\n"; }

class LongOptions : public test::RunTest {};

TEST_F(LongOptions, EachCaseGivesItsStreamsAndExitCode) {
  struct {
    std::vector<std::string> args;
    std::string out, err;
    int rc;
  } cases[] = {
      {{"--version"}, "TORVASK 3.31\n", "", 0},
      // The first of --version and --help wins over everything on the line,
      // bad arguments and -f included, and no banner is printed.
      {{"design", "out", "--version", "--help"}, "TORVASK 3.31\n", "", 0},
      {{"-f", "a", "b", "c", "--bogus", "-d", "--version"}, "TORVASK 3.31\n", "", 0},
      // Refused after the banner, on the console.
      {{"--verbose"}, kBanner + unknown("--verbose"), "", 1},
      {{"design", "out", "--"}, kBanner + unknown("--"), "", 1},
      {{"design", "out", "--dot"}, kBanner + unknown("--dot"), "", 1},
      {{"design", "out", "--dot="}, kBanner + unknown("--dot="), "", 1},
      {{"design", "out", "--json="}, kBanner + unknown("--json="), "", 1},
      {{"design", "out", "--json"}, kBanner + unknown("--json"), "", 1},
      {{"design", "out", "--verilog="}, kBanner + unknown("--verilog="), "", 1},
      {{"design", "out", "--verilog"}, kBanner + unknown("--verilog"), "", 1},
      {{"design", "out", "--verilog-file=x.v"}, kBanner + unknown("--verilog-file=x.v"), "", 1},
      {{"design", "out", "--progress=1"}, kBanner + unknown("--progress=1"), "", 1},
      // A message format is gnu or plain, written after "=", in lower case.
      {{"design", "out", "--message-format"}, kBanner + unknown("--message-format"), "", 1},
      {{"design", "out", "--message-format="}, kBanner + unknown("--message-format="), "", 1},
      {{"design", "out", "--message-format=GNU"}, kBanner + unknown("--message-format=GNU"), "", 1},
      {{"design", "out", "--message-format=json"},
       kBanner + unknown("--message-format=json"),
       "",
       1},
      {{"design", "out", "--message-format=gnu2"},
       kBanner + unknown("--message-format=gnu2"),
       "",
       1},
      {{"design", "out", "--message-format gnu"}, kBanner + unknown("--message-format gnu"), "", 1},
      {{"-f", "design", "--message-format=x"}, "", kBanner + unknown("--message-format=x"), 1},
      {{"design", "out", "--HELP"}, kBanner + unknown("--HELP"), "", 1},
      {{"design", "out", "--help=me"}, kBanner + unknown("--help=me"), "", 1},
      {{"design", "out", "--f"}, kBanner + unknown("--f"), "", 1},
      {{"--d", "design", "out"}, kBanner + unknown("--d"), "", 1},
      // --threads=N takes a decimal number from 1 to 1024, nothing else.
      {{"design", "out", "--threads"}, kBanner + unknown("--threads"), "", 1},
      {{"design", "out", "--threads="}, kBanner + unknown("--threads="), "", 1},
      {{"design", "out", "--threads=0"}, kBanner + unknown("--threads=0"), "", 1},
      {{"design", "out", "--threads=1025"}, kBanner + unknown("--threads=1025"), "", 1},
      {{"design", "out", "--threads=-1"}, kBanner + unknown("--threads=-1"), "", 1},
      {{"design", "out", "--threads=+2"}, kBanner + unknown("--threads=+2"), "", 1},
      {{"design", "out", "--threads=2x"}, kBanner + unknown("--threads=2x"), "", 1},
      {{"design", "out", "--threads= 2"}, kBanner + unknown("--threads= 2"), "", 1},
      {{"design", "out", "--threads=0x10"}, kBanner + unknown("--threads=0x10"), "", 1},
      {{"design", "out", "--threads=18446744073709551617"},
       kBanner + unknown("--threads=18446744073709551617"),
       "",
       1},
      {{"design", "out", "--threads=4", "--threads=0"}, kBanner + unknown("--threads=0"), "", 1},
      // With -f the console is standard error.
      {{"-f", "design", "--f"}, "", kBanner + unknown("--f"), 1},
      {{"--f", "-f", "design"}, "", kBanner + unknown("--f"), 1},
      // In argument order with the other command-line errors.
      {{"a", "b", "c", "--x"},
       kBanner + "ERROR 283:\n    Too many file names - check usage of program.\n" + kUsage,
       "",
       1},
      {{"--x", "a", "b", "c"}, kBanner + unknown("--x"), "", 1},
      {{"design", "-d", "--x"},
       kBanner + "ERROR 284:\n    Improper use of '-d' option.\n" + kUsage,
       "",
       1},
      // A long option is no file name: one name is still too few.
      {{"design", "--progress"}, kBanner + kUsage, "", 1},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const std::string dir = test::casecopy("flat_basic");
    const test::runresult r = test::runin(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.rc, c.rc);
    // Nothing of the run is left behind: no report, no netlist.
    EXPECT_EQ(test::listdir(dir), std::set<std::string>{"design.qel"});
  }
}

TEST_F(LongOptions, HelpNamesBothFormsEveryOptionAndTheManualPage) {
  const test::runresult r = test::runin(test::scratch_dir(), {"--help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("TORVASK Ver."), std::string::npos);
  EXPECT_EQ(r.out.rfind("Usage: torvask [options] input_file", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n       torvask -f [options] input_file"), std::string::npos);
  for (const char* opt : {"-a ", "-d<directory>", "-f ", "-h ", "-o<report>", "-p<partname>", "-q ",
                          "-x ", "--help ", "--version ", "--dot=FILE ", "--json=FILE ",
                          "--verilog=FILE ", "--message-format=gnu|plain\n", "--progress "}) {
    EXPECT_NE(r.out.find("\n  " + std::string(opt)), std::string::npos) << opt;
  }
  EXPECT_NE(r.out.find("man torvask"), std::string::npos);
  EXPECT_EQ(r.out.back(), '\n');
}

// The options that add a file or a line on standard error, and the plain
// message format, leave every other byte as it was: both streams (phase lines
// aside), the exit code, the netlist and the report.
TEST_F(LongOptions, AddedFilesChangeNothingElse) {
  const std::regex time(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  auto masked = [&](const std::string& s) { return std::regex_replace(s, time, "<TIME>"); };
  const std::regex phase("torvask: phase [a-z]+ [0-9]+\\.[0-9]{3} s, peak [0-9]+ KiB\n");
  struct {
    const char* fixture;
    std::vector<std::string> args;
  } cases[] = {
      {"example", {"top", "out"}},
      {"flat_stdout", {"-f", "design"}},
      {"errors_in_a_sub_netlist", {"top", "out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string plain = test::casecopy(c.fixture);
    const std::string extra = test::casecopy(c.fixture);
    const test::runresult a = test::runin(plain, c.args);
    std::vector<std::string> more = c.args;
    // The last message format given decides: plain, the default.
    more.insert(more.begin() + 1, {"--message-format=gnu", "--progress", "--json=sum.json",
                                   "--message-format=plain"});
    more.push_back("--dot=tree.dot");
    more.push_back("--verilog=net.v");
    const test::runresult b = test::runin(extra, more);
    EXPECT_EQ(masked(b.out), masked(a.out));
    EXPECT_EQ(std::regex_replace(b.err, phase, ""), a.err);
    EXPECT_EQ(b.rc, a.rc);
    std::set<std::string> files = test::listdir(plain);
    for (const std::string& f : files)
      EXPECT_EQ(masked(test::read_file(extra + "/" + f)), masked(test::read_file(plain + "/" + f)))
          << f;
    files.insert("sum.json");
    if (a.rc == 0) files.insert({"tree.dot", "net.v"});
    EXPECT_EQ(test::listdir(extra), files);
  }
}

// The number of threads changes no byte of any stream or file, nor the exit
// code, whatever the design does (warnings, errors, bindings, -f, ids).
TEST_F(LongOptions, TheThreadCountChangesNothing) {
  const std::regex time(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  auto masked = [&](const std::string& s) { return std::regex_replace(s, time, "<TIME>"); };
  struct {
    const char* fixture;
    std::vector<std::string> args;
  } cases[] = {
      {"example", {"top", "out"}},
      {"flat_stdout", {"-f", "design"}},
      {"errors_in_a_sub_netlist", {"top", "out"}},
      {"hierarchy_ids", {"-h", "top", "out"}},
      {"binding_conflicts_of_every_kind", {"top", "out"}},
      {"names_of_power_and_model_pins", {"top", "out"}},
      {"every_symbol_and_pin_field_written_back", {"top", "out"}},
      {"more_networks_than_hierarchy_ids", {"-h", "top", "out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string plain = test::casecopy(c.fixture);
    const test::runresult a = test::runin(plain, c.args);
    for (const char* threads : {"--threads=1", "--threads=2", "--threads=7", "--threads=1024"}) {
      SCOPED_TRACE(threads);
      const std::string dir = test::casecopy(c.fixture);
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), threads);
      const test::runresult b = test::runin(dir, args);
      EXPECT_EQ(masked(b.out), masked(a.out));
      EXPECT_EQ(b.err, a.err);
      EXPECT_EQ(b.rc, a.rc);
      const std::set<std::string> files = test::listdir(plain);
      EXPECT_EQ(test::listdir(dir), files);
      for (const std::string& f : files)
        EXPECT_EQ(masked(test::read_file(dir + "/" + f)), masked(test::read_file(plain + "/" + f)))
            << f;
    }
  }
}

}  // namespace
}  // namespace torvask
