// Two runs of the whole program at once, each on a thread of its own: each
// run is a context of its own, so both give exactly the files they give when
// run alone. (Under ThreadSanitizer this also shows any state two runs
// share.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/testutil.h"
#include "driver/mainseq.h"

namespace torvask {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The creation time differs from run to run.
std::string masked(const std::string& text) {
  static const std::regex time(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  return std::regex_replace(text, time, "<TIME>");
}

// A design in a folder of its own, run with absolute names (the working
// directory is the process's, not the run's).
struct design {
  fs::path dir;
  std::vector<std::string> extra;  // options before the file names

  int run() const {
    std::vector<std::string> args = {"torvask"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((dir / "top").string());
    args.push_back((dir / "out").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runprogram(static_cast<int>(args.size()), argv.data());
  }
  std::string outputs() const {
    return masked(slurp(dir / "out.qel")) + "\n--- report\n" + masked(slurp(dir / "out.mrg"));
  }
};

// A cell used by many instances under a top with a LOC and power: enough
// work that the two runs overlap.
void writedesign(const fs::path& dir, int instances, const std::string& gate) {
  fs::create_directories(dir);
  std::ofstream top(dir / "top.qel");
  top << "ZEBNET, 4\nPART, 4005\n";
  for (int i = 0; i < instances; ++i)
    top << "SYM, U" << i << ", CELL" << (i % 7 == 0 ? ", LOC=AB" : "") << "\nPIN, A, I, N" << i
        << "\nPIN, Y, O, N" << i + 1 << "\nEND\n";
  top << "PWR, 1, N0\nEXT, N0, I, P1\nEOF\n";
  std::ofstream cell(dir / "cell.qel");
  cell << "ZEBNET, 4\nPART, 4005\nSYM, G1, " << gate << "\nPIN, I, I, A\nPIN, O, O, M\nEND\n"
       << "SYM, G2, " << gate << "\nPIN, I, I, M\nPIN, O, O, Y\nEND\nSIG, M, LOC=CD\n"
       << "EXT, A, I,\nEXT, Y, O,\nEOF\n";
}

TEST(TwoRuns, OnTwoThreadsAtOnceGiveWhatEachGivesAlone) {
  const fs::path root = test::scratch_dir();
  std::vector<design> designs = {{root / "a", {"-h"}}, {root / "b", {"-q"}}};
  writedesign(designs[0].dir, 3000, "INV");
  writedesign(designs[1].dir, 2000, "BUF");
  // Each alone first.
  std::vector<std::string> alone;
  ::testing::internal::CaptureStdout();
  for (const design& d : designs) {
    EXPECT_EQ(d.run(), 0);
    alone.push_back(d.outputs());
  }
  ::testing::internal::GetCapturedStdout();
  ASSERT_NE(alone[0], alone[1]);

  // Then both at once, a few times over.
  for (int round = 0; round < 3; ++round) {
    int rc[2] = {-1, -1};
    ::testing::internal::CaptureStdout();
    std::thread first([&] { rc[0] = designs[0].run(); });
    std::thread second([&] { rc[1] = designs[1].run(); });
    first.join();
    second.join();
    ::testing::internal::GetCapturedStdout();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(rc[i], 0) << "design " << i << ", round " << round;
      EXPECT_EQ(designs[i].outputs(), alone[i]) << "design " << i << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace torvask
