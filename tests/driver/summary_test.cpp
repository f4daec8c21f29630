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

// Runs the whole program in a fresh copy of a fixture folder and compares the parsed summary with
// expected values and with what the same run printed or wrote. Each test goes through casecopy,
// then runin, then summaryof, in that order, because the summary exists only after the run and
// under that folder. The captured streams and the report serve as the second witness for message
// texts and counts.
class Summary : public test::RunTest {};

jvalue summaryof(const std::string& dir, const char* name = "sum.json") {
  // A relative name works because runin makes dir the current folder while the program runs.
  return test::parsejson(test::read_file(dir + "/" + name));
}

// The instance path of the files_read entry `index` (null: none), rebuilt as
// the schema says: follow the parent indexes up to the top and join the names
// from the top down with "/". Every parent must stand before its child.
std::string pathof(const jvalue& s, const jvalue& index) {
  const jvalue& read = s["files_read"];
  std::vector<std::string> names;
  for (const jvalue* at = &index; !at->isnull();) {
    EXPECT_EQ(at->kind, jvalue::NUM);
    const std::size_t i = static_cast<std::size_t>(at->num);
    if (i >= read.arr.size()) {
      ADD_FAILURE() << "no files_read entry " << i;
      break;
    }
    const jvalue& parent = read[i]["parent"];
    if (!parent.isnull() && parent.num >= at->num) {
      ADD_FAILURE() << "the parent of entry " << i << " does not come before it";
      break;
    }
    if (!parent.isnull()) names.push_back(read[i]["name"].str);
    at = &parent;
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

std::string joined(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "/" + name;
}

// The entries of files_read or missing_files as "file | instance path".
std::vector<std::string> files(const jvalue& s, const char* list) {
  std::vector<std::string> out;
  for (const jvalue& item : s[list].arr) {
    EXPECT_EQ(item.keys(), (std::vector<std::string>{"file", "name", "parent"}));
    // The top's name is empty; every other instance has one.
    EXPECT_EQ(item["name"].str.empty(), item["parent"].isnull());
    const std::string path =
        item["parent"].isnull() ? "" : joined(pathof(s, item["parent"]), item["name"].str);
    out.push_back(item["file"].str + " | " + path);
  }
  return out;
}

// The entries of unresolved or unexpanded as "instance path | type | file".
std::vector<std::string> symbols(const jvalue& s, const char* list) {
  std::vector<std::string> out;
  for (const jvalue& item : s[list].arr) {
    EXPECT_EQ(item.keys(), (std::vector<std::string>{"name", "parent", "type", "file"}));
    out.push_back(joined(pathof(s, item["parent"]), item["name"].str) + " | " + item["type"].str +
                  " | " + item["file"].str);
  }
  return out;
}

// {"signal", "bound_to"} pairs as text.
std::vector<std::string> rows(const jvalue& list, std::vector<std::string> keys) {
  std::vector<std::string> out;
  for (const jvalue& item : list.arr) {
    // Vectors compare element by element, so a missing, extra or reordered key fails here, not
    // just a wrong value.
    EXPECT_EQ(item.keys(), keys);
    std::string row;
    // The separator depends on the row so far, not on the value being added: file "top.qel" with
    // an empty instance gives "top.qel | ", which is how the top netlist shows up below.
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
  EXPECT_EQ(files(s, "files_read"),
            (std::vector<std::string>{"top.qel | ", "mid.qel | U1", "leaf.qel | U1/M1"}));
  EXPECT_EQ(files(s, "missing_files"),
            (std::vector<std::string>{"gone.map | U2", "nope.map | U1/M2"}));
  EXPECT_EQ(rows(s["bindings"], {"signal", "bound_to"}), (std::vector<std::string>{"U1/A | TA"}));
  EXPECT_EQ(symbols(s, "unresolved"),
            (std::vector<std::string>{"U2 | GONE | top.qel", "U1/M2 | NOPE | mid.qel"}));
  EXPECT_EQ(symbols(s, "unexpanded"),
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
    EXPECT_TRUE(one["file"].isnull());
    EXPECT_TRUE(one["instance"].isnull());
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
  EXPECT_EQ(files(s, "files_read"), (std::vector<std::string>{"top.qel | ", "bad.qel | U1"}));
  EXPECT_TRUE(s["missing_files"].arr.empty());
  // What the run did not reach is null, not empty.
  for (const char* k : {"bindings", "unresolved", "unexpanded", "counts"})
    EXPECT_TRUE(s[k].isnull()) << k;
  const jvalue& m = s["messages"];
  ASSERT_EQ(m.arr.size(), 2u);
  // The reader's message names the file and line read and that file's
  // instance; ERROR 230, which repeats it, names neither.
  EXPECT_EQ(m[0].keys(),
            (std::vector<std::string>{"number", "kind", "file", "line", "instance", "text"}));
  EXPECT_EQ(m[0]["number"].num, 18);
  EXPECT_EQ(m[0]["file"].str, "bad.qel");
  EXPECT_EQ(m[0]["line"].num, 4);
  EXPECT_EQ(pathof(s, m[0]["instance"]), "U1");
  EXPECT_EQ(m[1].keys(), (std::vector<std::string>{"number", "kind", "file", "instance", "text"}));
  EXPECT_EQ(m[1]["number"].num, 230);
  EXPECT_TRUE(m[1]["file"].isnull());
  EXPECT_TRUE(m[1]["instance"].isnull());
  for (const jvalue& one : m.arr) {
    const std::string frame = one.names.size() == 6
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
    // Had each piece been recorded separately, there would be more than one entry here.
    ASSERT_EQ(s["messages"].arr.size(), 1u);
    const jvalue& m = s["messages"][0];
    EXPECT_EQ(m["number"].num, c.number);
    const std::string printed = "\nERROR " + std::to_string(c.number) + ": " + m["text"].str + "\n";
    // The distance from the last match to the end equals the message's length only when the output
    // ends with it: 500 characters with a match at 440 fit a message of 60.
    EXPECT_EQ(r.out.size() - r.out.rfind(printed), printed.size()) << r.out;
    EXPECT_NE(m["text"].str.find('\n'), std::string::npos);
  }
}

// A name that cannot be written, or one of the run's files, is a warning,
// on the console and at the end of the report; nothing else changes.
TEST_F(Summary, ANameThatCannotBeWrittenIsAWarningAndKeepsTheExitCode) {
  // Taken from a separate copy, this is the untouched input that each run's design.qel is compared
  // with.
  const std::string netlist = test::read_file(test::casecopy("flat_basic") + "/design.qel");
  // One name lies in a folder that does not exist; the others are the run's input, output and
  // report.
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
    // The exact set shows that no summary and no stray file is left behind, whichever name was
    // refused.
    EXPECT_EQ(test::listdir(dir), (std::set<std::string>{"design.qel", "out.qel", "out.mrg"}));
  }
}

// Each message names the file of its line and the instance it is about, the
// same whatever --message-format; with gnu the console shows them in the
// message itself, with plain it shows what it always did.
TEST_F(Summary, MessagesNameTheirFileAndInstanceWhateverTheFormat) {
  struct message {
    int number;
    std::string file;  // "" for null
    int line;          // 0 for none
    const char* path;  // the instance path; null for no instance
  };
  struct {
    const char* fixture;
    int rc;
    std::vector<message> messages;
  } cases[] = {
      {"gnu_reader_messages_in_a_lower_level_file",
       7,
       {{11, "top.qel", 2, ""},
        {11, "lib/cell.qel", 2, "U1"},
        {18, "lib/cell.qel", 5, "U1"},
        {230, "", 0, nullptr}}},
      // One cell in two instances: the warning of each names its own.
      {"gnu_binding_warning_in_two_instances_of_one_cell",
       0,
       {{260, "", 0, "U1"}, {285, "", 0, "U2/U7"}, {285, "", 0, "U1/U7"}}},
      // Every kind of merge warning: each is about the instance the lower side stands in.
      {"warnings_in_sub_netlists",
       0,
       {{30, "cell.qel", 10, "U1"},
        {292, "", 0, "U2"},
        {260, "", 0, "U1"},
        {260, "", 0, "U1"},
        {260, "", 0, "U1"},
        {260, "", 0, "U1"},
        {290, "", 0, "U1"},
        {286, "", 0, "U1"},
        {286, "", 0, "U1"},
        {285, "", 0, "U1"},
        {286, "", 0, "U1"},
        {286, "", 0, "U1"}}},
      // A LOC conflict two levels down.
      {"loc_merged_across_levels",
       0,
       {{290, "", 0, "U1"}, {286, "", 0, "U1"}, {290, "", 0, "U1/U2"}}},
  };
  for (const auto& c : cases) {
    for (const char* form : {"gnu", "plain"}) {
      SCOPED_TRACE(std::string(c.fixture) + " " + form);
      const std::string dir = test::casecopy(c.fixture);
      const test::runresult r = test::runin(
          dir, {"top", "out", std::string("--message-format=") + form, "--json=s.json"});
      EXPECT_EQ(r.rc, c.rc);
      const bool gnu = std::string(form) == "gnu";
      const jvalue s = summaryof(dir, "s.json");
      const jvalue& m = s["messages"];
      ASSERT_EQ(m.arr.size(), c.messages.size());
      for (std::size_t i = 0; i < m.arr.size(); ++i) {
        const message& want = c.messages[i];
        const jvalue& got = m[i];
        EXPECT_EQ(got["number"].num, want.number);
        EXPECT_EQ(want.file.empty() ? got["file"].isnull() : got["file"].str == want.file, true)
            << i;
        if (want.path) {
          EXPECT_EQ(pathof(s, got["instance"]), want.path) << i;
        } else {
          EXPECT_TRUE(got["instance"].isnull()) << i;
        }
        const std::string text = got["text"].str + "\n";
        const std::string number = std::to_string(want.number);
        const std::string kind = got["kind"].str;
        std::string printed;
        if (want.line > 0)
          printed =
              gnu ? want.file + ":" + std::to_string(want.line) + ": " + kind + " " + number +
                        ": " + text
                  : kind + " " + number + " at line " + std::to_string(want.line) + ": " + text;
        else if (gnu && want.path && *want.path)
          printed = text + "    instance: " + want.path + "\n";
        else
          printed = text;
        EXPECT_NE(r.out.find(printed), std::string::npos) << printed;
      }
      if (!gnu) {
        EXPECT_EQ(r.out.find("instance:"), std::string::npos);
      }
    }
  }
}

// The summary of a chain N levels deep, where every level draws a warning
// about its instance, grows linearly with N: an entry that spelled out its
// instance path would make it grow with N squared.
TEST_F(Summary, TheSummaryOfADeepChainGrowsLinearly) {
  // top holds c1, c<i> holds c<i+1>, down to c<depth>, which holds a gate;
  // each instance has a pin Z that its netlist lacks (Warning 285).
  auto sizeat = [](int depth) {
    const std::string dir = test::scratch_dir();
    const std::string head = "ZEBNET, 4\nPART, 4005\n";
    auto level = [&](int i) {
      return "SYM, U, c" + std::to_string(i) + "\nPIN, A, I, A\nPIN, Z, I, A\nEND\n";
    };
    test::write_file(dir + "/top.qel", head + level(1) + "EXT, A, I,\nEOF\n");
    for (int i = 1; i < depth; ++i)
      test::write_file(dir + "/c" + std::to_string(i) + ".qel",
                       head + level(i + 1) + "EXT, A, I,\nEOF\n");
    test::write_file(dir + "/c" + std::to_string(depth) + ".qel",
                     head + "SYM, G, INV\nPIN, I, I, A\nPIN, O, O, Y\nEND\nEXT, A, I,\nEOF\n");
    const test::runresult r = test::runin(dir, {"top", "out", "--json=s.json"});
    EXPECT_EQ(r.rc, 0);
    const std::string text = test::read_file(dir + "/s.json");
    const jvalue s = test::parsejson(text);
    EXPECT_EQ(s["files_read"].arr.size(), static_cast<std::size_t>(depth + 1));
    EXPECT_EQ(s["messages"].arr.size(), static_cast<std::size_t>(depth));
    // The deepest entry still spells out the whole path.
    std::string deepest = "U";
    for (int i = 1; i < depth; ++i) deepest += "/U";
    EXPECT_EQ(pathof(s, s["messages"][depth - 1]["instance"]), deepest);
    return static_cast<double>(text.size());
  };
  const int depth = 400;
  const double once = sizeat(depth);
  const double twice = sizeat(2 * depth);
  // About twice (the file names grow by a digit now and then); a path in every
  // entry would make it nearly four times.
  EXPECT_GT(twice / once, 1.8);
  EXPECT_LT(twice / once, 2.4) << once << " bytes, then " << twice;
}

}  // namespace
}  // namespace torvask
