// Helpers shared by the unit tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "support/context.h"

namespace torvask::test {

// Every test is a run of its own: a fresh context, current while the test
// runs and gone when it ends.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Starts a new run in the calling thread: the test's run so far ends (its
// memory goes with it) and a fresh context takes its place.
void newrun();
// Ends the test's run.
void endrun();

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
