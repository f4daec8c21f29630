// Helpers shared by the unit tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace torvask::test {

// Every test starts from a fresh run state.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs fn; returns the exit code given to errexit, or -1 when fn returned.
int exit_code_of(const std::function<void()>& fn);

// Captures what fn writes to standard output (and standard error).
std::string stdout_of(const std::function<void()>& fn);
std::string stderr_of(const std::function<void()>& fn);

// A fresh empty directory for the test, removed at the end of the test binary.
std::string scratch_dir();
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
// The names of the entries of a directory.
std::set<std::string> listdir(const std::string& dir);

}  // namespace torvask::test
