// The whole program run in-process in a folder, as main runs it, with both
// streams and the exit code caught.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/mainseq.h"

namespace torvask::test {

struct runresult {
  std::string out, err;
  int rc = -1;
};

inline runresult runin(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "torvask");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  test::newrun();
  runresult r;
  std::fflush(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  r.rc = runprogram(static_cast<int>(args.size()), argv.data());
  std::fflush(nullptr);
  r.err = ::testing::internal::GetCapturedStderr();
  r.out = ::testing::internal::GetCapturedStdout();
  std::filesystem::current_path(here);
  test::newrun();
  return r;
}

// A fresh folder holding a copy of the input of an end-to-end case.
inline std::string casecopy(const std::string& name) {
  const char* source = std::getenv("TORVASK_SOURCE_DIR");
  if (!source) throw std::runtime_error("TORVASK_SOURCE_DIR names the source tree");
  const std::string dir = scratch_dir();
  const std::filesystem::path input =
      std::filesystem::path(source) / "tests/e2e/cases" / name / "input";
  std::filesystem::copy(input, dir, std::filesystem::copy_options::recursive);
  return dir;
}

}  // namespace torvask::test
