// The run summary of --json=FILE, read back with a strict parser, on the
// end-to-end fixtures: a merge, missing and unexpanded netlists at several
// levels, a stop on errors in a lower-level netlist, a command-line error.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/jsonparse.h"
#include "common/testutil.h"
#include "driver/wholerun.h"

namespace torvask {
namespace {

using test::jvalue;

class Summary : public test::RunTest {};

jvalue summaryof(const std::string& dir, const char* name = "sum.json") {
  return test::parsejson(test::read_file(dir + "/" + name));
}

// {"file", "instance"} pairs, or {"instance", "type", "file"} triples, as text.
std::vector<std::string> rows(const jvalue& list, std::vector<std::string> keys) {
  std::vector<std::string> out;
  for (const jvalue& item : list.arr) {
    EXPECT_EQ(item.keys(), keys);
    std::string row;
    for (const std::string& k : keys) row += (row.empty() ? "" : " | ") + item[k].str;
    out.push_back(row);
  }
  return out;
}

TEST_F(Summary, AMergeWithMissingAndUnexpandedNetlists) {
  const std::string dir = test::casecopy("report_counts_unresolved_symbols");
  const test::runresult r = test::runin(dir, {"top", "--json=sum.json", "out"});
  ASSERT_EQ(r.rc, 0);
  const jvalue s = summaryof(dir);
  EXPECT_EQ(s.keys(),
            (std::vector<std::string>{"program", "version", "arguments", "exit_code", "input",
                                      "output", "report", "files_read", "missing_files", "bindings",
                                      "unresolved", "unexpanded", "counts", "messages"}));
  EXPECT_EQ(s["program"].str, "TORVASK");
  EXPECT_EQ(s["version"].str, "3.31");
  ASSERT_EQ(s["arguments"].arr.size(), 3u);
  EXPECT_EQ(s["arguments"][1].str, "--json=sum.json");
  EXPECT_EQ(s["exit_code"].num, 0);
  EXPECT_EQ(s["input"].str, "top.qel");
  EXPECT_EQ(s["output"].str, "out.qel");
  EXPECT_EQ(s["report"].str, "out.mrg");
  EXPECT_EQ(rows(s["files_read"], {"file", "instance"}),
            (std::vector<std::string>{"top.qel | ", "mid.qel | U1", "leaf.qel | U1/M1"}));
  EXPECT_EQ(rows(s["missing_files"], {"file", "instance"}),
            (std::vector<std::string>{"gone.map | U2", "nope.map | U1/M2"}));
  EXPECT_EQ(rows(s["bindings"], {"signal", "bound_to"}), (std::vector<std::string>{"U1/A | TA"}));
  EXPECT_EQ(rows(s["unresolved"], {"instance", "type", "file"}),
            (std::vector<std::string>{"U2 | GONE | top.qel", "U1/M2 | NOPE | mid.qel"}));
  EXPECT_EQ(rows(s["unexpanded"], {"instance", "type", "file"}),
            (std::vector<std::string>{"U3 | BLK | top.qel", "U1/M1/L2 | DEEP | leaf.qel"}));

  // The counts are the report's.
  const std::string report = test::read_file(dir + "/out.mrg");
  const jvalue& n = s["counts"];
  EXPECT_EQ(n.keys(),
            (std::vector<std::string>{"signals", "primitive_symbols", "unresolved_symbols"}));
  const std::string items =
      "\nItems in network:\n   " + std::to_string(int(n["signals"].num)) + " signals\n   " +
      std::to_string(int(n["primitive_symbols"].num)) + " primitive symbols\n   " +
      std::to_string(int(n["unresolved_symbols"].num)) + " unresolved symbols\n";
  EXPECT_NE(report.find(items), std::string::npos) << items;

  // Every numbered message, in the order printed, each as the console has it.
  const jvalue& m = s["messages"];
  ASSERT_EQ(m.arr.size(), 2u);
  std::size_t at = 0;
  for (const jvalue& one : m.arr) {
    EXPECT_EQ(one["number"].num, 220);
    EXPECT_EQ(one["kind"].str, "ERROR");
    const std::string printed = "ERROR 220: " + one["text"].str + "\n";
    at = r.out.find(printed, at);
    EXPECT_NE(at, std::string::npos) << printed;
  }
}

TEST_F(Summary, AStopOnErrorsInALowerLevelNetlist) {
  const std::string dir = test::casecopy("errors_in_a_sub_netlist");
  const test::runresult r = test::runin(dir, {"top", "out", "--json=sum.json"});
  ASSERT_EQ(r.rc, 7);
  const jvalue s = summaryof(dir);
  EXPECT_EQ(s["exit_code"].num, 7);
  EXPECT_EQ(rows(s["files_read"], {"file", "instance"}),
            (std::vector<std::string>{"top.qel | ", "bad.qel | U1"}));
  EXPECT_TRUE(s["missing_files"].arr.empty());
  // What the run did not reach is null, not empty.
  for (const char* k : {"bindings", "unresolved", "unexpanded", "counts"})
    EXPECT_TRUE(s[k].isnull()) << k;
  const jvalue& m = s["messages"];
  ASSERT_EQ(m.arr.size(), 2u);
  EXPECT_EQ(m[0].keys(), (std::vector<std::string>{"number", "kind", "line", "text"}));
  EXPECT_EQ(m[0]["number"].num, 18);
  EXPECT_EQ(m[0]["line"].num, 4);
  EXPECT_EQ(m[1].keys(), (std::vector<std::string>{"number", "kind", "text"}));
  EXPECT_EQ(m[1]["number"].num, 230);
  for (const jvalue& one : m.arr) {
    const std::string frame = one.names.size() == 4
                                  ? "ERROR 18 at line 4: "
                                  : "ERROR " + std::to_string(int(one["number"].num)) + ": ";
    EXPECT_NE(r.out.find(frame + one["text"].str + "\n"), std::string::npos) << frame;
  }
}

TEST_F(Summary, CommandLineErrorsAndTheStandardOutputForm) {
  struct {
    std::vector<std::string> args;
    int rc;
    const char* input;  // null for JSON null
    const char* output;
    const char* report;
    std::vector<int> numbers;
  } cases[] = {
      {{"design", "-d", "--json=sum.json"}, 1, "design.qel", nullptr, nullptr, {284}},
      {{"--json=sum.json", "design", "out", "-oreport.txt"},
       1,
       "design.qel",
       "out.qel",
       nullptr,
       {1001}},
      {{"--json=sum.json", "design", "out", "--nope"}, 1, "design.qel", "out.qel", nullptr, {}},
      {{"-f", "design", "--json=sum.json"}, 0, "design.qel", nullptr, "torvask.rpt", {30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const std::string dir = test::casecopy("flat_basic");
    const test::runresult r = test::runin(dir, c.args);
    ASSERT_EQ(r.rc, c.rc);
    const jvalue s = summaryof(dir);
    EXPECT_EQ(s["exit_code"].num, c.rc);
    auto same = [](const jvalue& v, const char* want) {
      return want ? v.kind == jvalue::STR && v.str == want : v.isnull();
    };
    EXPECT_TRUE(same(s["input"], c.input));
    EXPECT_TRUE(same(s["output"], c.output));
    EXPECT_TRUE(same(s["report"], c.report));
    std::vector<int> numbers;
    for (const jvalue& m : s["messages"].arr) numbers.push_back(int(m["number"].num));
    EXPECT_EQ(numbers, c.numbers);
    if (c.numbers == std::vector<int>{1001}) {
      EXPECT_EQ(s["messages"][0]["kind"].str, "UIERR");
      EXPECT_EQ(s["messages"][0]["text"].str.rfind("report.txt has an invalid filetype", 0), 0u);
    }
  }
}

// A message printed in pieces is one message of the summary, with the text
// the console shows after its number.
TEST_F(Summary, AMessagePrintedInPiecesIsOneMessage) {
  struct {
    const char* fixture;
    std::vector<std::string> args;
    int number;
  } cases[] = {
      {"recursive_design", {"top", "out"}, 221},
      {"p_against_the_part_record", {"-p4005", "top", "out"}, 271},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string dir = test::casecopy(c.fixture);
    std::vector<std::string> args = c.args;
    args.push_back("--json=sum.json");
    const test::runresult r = test::runin(dir, args);
    EXPECT_EQ(r.rc, 7);
    const jvalue s = summaryof(dir);
    ASSERT_EQ(s["messages"].arr.size(), 1u);
    const jvalue& m = s["messages"][0];
    EXPECT_EQ(m["number"].num, c.number);
    const std::string printed = "\nERROR " + std::to_string(c.number) + ": " + m["text"].str + "\n";
    EXPECT_EQ(r.out.size() - r.out.rfind(printed), printed.size()) << r.out;
    EXPECT_NE(m["text"].str.find('\n'), std::string::npos);
  }
}

// A name that cannot be written, or one of the run's files, is a warning,
// on the console and at the end of the report; nothing else changes.
TEST_F(Summary, ANameThatCannotBeWrittenIsAWarningAndKeepsTheExitCode) {
  const std::string netlist = test::read_file(test::casecopy("flat_basic") + "/design.qel");
  for (const std::string name : {"no/such/dir/sum.json", "design.qel", "out.qel", "out.mrg"}) {
    SCOPED_TRACE(name);
    const std::string dir = test::casecopy("flat_basic");
    const test::runresult r = test::runin(dir, {"design", "out", "--json=" + name});
    EXPECT_EQ(r.rc, 0);
    const std::string warning = "Warning 294: Unable to write run summary " + name + "\n";
    EXPECT_EQ(r.out.size() - r.out.rfind(warning), warning.size()) << r.out;
    const std::string report = test::read_file(dir + "/out.mrg");
    EXPECT_EQ(report.size() - report.rfind(warning), warning.size());
    EXPECT_EQ(test::read_file(dir + "/design.qel"), netlist);
    EXPECT_EQ(test::read_file(dir + "/out.qel").rfind("ZEBNET", 0), 0u);
    EXPECT_EQ(test::listdir(dir), (std::set<std::string>{"design.qel", "out.qel", "out.mrg"}));
  }
}

}  // namespace
}  // namespace torvask
