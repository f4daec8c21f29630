// The whole program run twice in one process, each run a context of its own, on
// end-to-end fixture designs: the second run must give every byte the first
// gave (netlist, report, both streams, exit code), and both what the real
// binary gives. Any state kept outside the run context shows up here.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/mainseq.h"

namespace torvask {
namespace {

namespace fs = std::filesystem;

struct outcome {
  std::map<std::string, std::string> files;  // by path in the run's folder
  std::string out, err, rc;
};

// The creation time, and the process-id letters of work-file names, as the
// end-to-end runner masks them.
std::string masked(const std::string& text) {
  static const std::regex time(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  static const std::regex work("MRG[0-9a-z]{5}");
  return std::regex_replace(std::regex_replace(text, time, "<TIME>"), work, "MRGxxxxx");
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Runs the case's command in `folder`, freshly filled with the case's input,
// as main runs it.
outcome runcase(const fs::path& casedir, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (fs::exists(casedir / "input"))
    fs::copy(casedir / "input", folder,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::vector<std::string> args = words(test::read_file(casedir / "cmd"));
  args.insert(args.begin(), "torvask");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  outcome o;
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  std::fflush(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int rc = runprogram(static_cast<int>(args.size()), argv.data());
  std::fflush(nullptr);
  o.err = ::testing::internal::GetCapturedStderr();
  o.out = ::testing::internal::GetCapturedStdout();
  fs::current_path(here);
  o.rc = std::to_string(rc) + "\n";
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      o.files[fs::relative(e.path(), folder).string()] = test::read_file(e.path());
  return o;
}

class Rerun : public test::RunTest {};

TEST_F(Rerun, EveryRunOfOneProcessGivesTheBytesOfAFreshProcess) {
  const char* source = std::getenv("TORVASK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TORVASK_SOURCE_DIR names the source tree";
  const fs::path cases = fs::path(source) / "tests/e2e/cases";
  // A plain merge, three levels, hierarchy ids, -f with -d and -x, -a with
  // repeated and missing files, reader errors at the top and in a sub-netlist
  // (exit code 7), a stop before any part type (6), the usage text (1), and
  // the run summary and hierarchy graph of a merge.
  const char* const names[] = {
      "flat_basic",
      "three_levels",
      "hierarchy_ids_with_old_hierg_records",
      "option_letters_in_the_prog_line_with_f",
      "flat_stdout",
      "two_instances_of_one_netlist_with_a",
      "missing_sub_netlists_named_once_with_a",
      "symbol_typed_macro",
      "signal_order",
      "binding_through_aliases_and_power",
      "loc_merged_across_levels",
      "reader_errors",
      "errors_in_a_sub_netlist",
      "no_part",
      "usage_noargs",
      "summary_and_graph_beside_the_netlist",
  };
  const fs::path folder = fs::path(test::scratch_dir()) / "run";
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const fs::path casedir = cases / name;
    ASSERT_TRUE(fs::exists(casedir / "cmd"));
    test::newrun();
    const outcome first = runcase(casedir, folder);
    test::newrun();
    const outcome second = runcase(casedir, folder);

    EXPECT_EQ(masked(second.out), masked(first.out));
    EXPECT_EQ(masked(second.err), masked(first.err));
    EXPECT_EQ(second.rc, first.rc);
    ASSERT_EQ(second.files.size(), first.files.size());
    for (const auto& [path, text] : first.files) {
      auto again = second.files.find(path);
      ASSERT_NE(again, second.files.end()) << path;
      EXPECT_EQ(masked(again->second), masked(text)) << path;
    }

    // Both as the binary's own expectations say.
    for (const auto& e : fs::directory_iterator(casedir / "expect")) {
      const std::string b = e.path().filename().string();
      std::string got;
      if (b == "stdout")
        got = first.out;
      else if (b == "stderr")
        got = first.err;
      else if (b == "rc")
        got = first.rc;
      else if (first.files.count(b))
        got = first.files.at(b);
      else
        ADD_FAILURE() << b << " was not written";
      EXPECT_EQ(masked(got), test::read_file(e.path())) << b;
    }
  }
}

}  // namespace
}  // namespace torvask
