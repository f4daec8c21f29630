/*
 * Gives each test thread a run context of its own, turns exits and console output into values a
 * test can compare, and hands out scratch files. The fixture opens a run before the test body and
 * closes it afterwards. The scratch directories share one root, made at first use and removed when
 * the process exits normally.
 */
#include "common/testutil.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "support/diag.h"

namespace torvask::test {

namespace {

// The run of the test on this thread.
thread_local std::unique_ptr<context> testrun;
// Refers to *testrun, so it is set after it and cleared before it.
thread_local std::optional<usecontext> testuse;

}  // namespace

void newrun() {
  endrun();
  breakflg = 0;  // process-wide: a break a test sent is not the next run's
  testrun = std::make_unique<context>();
  testuse.emplace(*testrun);
}

// Resetting an empty holder does nothing, so newrun() can call this on a thread that has no run
// yet.
void endrun() {
  testuse.reset();
  testrun.reset();
}

void RunTest::SetUp() { newrun(); }

void RunTest::TearDown() {
  std::fflush(stdout);
  endrun();
}

int exit_code_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const exit_request& e) {
    return e.code;
  }
  return -1;
}

std::string stdout_of(const std::function<void()>& fn) {
  // Text still buffered from before would otherwise land in the capture.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  try {
    fn();
  } catch (...) {
    // The capture must be closed before the exception goes on, since the framework allows one at a
    // time. The text is lost; to keep it along with an exit code, call exit_code_of inside fn.
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

std::string stderr_of(const std::function<void()>& fn) {
  std::fflush(stderr);
  ::testing::internal::CaptureStderr();
  try {
    fn();
  } catch (...) {
    std::fflush(stderr);
    ::testing::internal::GetCapturedStderr();
    throw;
  }
  std::fflush(stderr);
  return ::testing::internal::GetCapturedStderr();
}

namespace {
struct ScratchRoot {
  std::filesystem::path root;
  int next = 0;
  ScratchRoot() {
    // An array, not a literal pointer, because mkdtemp writes the chosen name into it.
    char tmpl[] = "/tmp/torvask-test-XXXXXX";
    char* d = mkdtemp(tmpl);
    root = d ? d : "/tmp";
  }
  ~ScratchRoot() {
    std::error_code ec;
    // When mkdtemp failed the root is /tmp itself, which must not be deleted.
    if (root != "/tmp") std::filesystem::remove_all(root, ec);
  }
};
ScratchRoot& scratch_root() {
  static ScratchRoot r;
  return r;
}
}  // namespace

std::string scratch_dir() {
  auto& r = scratch_root();
  auto d = r.root / ("d" + std::to_string(r.next++));
  std::filesystem::create_directories(d);
  return d.string();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened yields the empty text, the same as an empty file.
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> listdir(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

}  // namespace torvask::test
