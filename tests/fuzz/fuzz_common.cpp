#include "fuzz_common.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace torvask::fuzz {

namespace {

std::string started_in;

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
  return false;
}

}  // namespace

const std::string& start_dir() { return started_in; }

void setup_args(int* argc, char*** argv) {
  char buf[4096];
  started_in = getcwd(buf, sizeof buf) ? buf : ".";
  // The new argument vector lives as long as the process: libFuzzer keeps
  // pointers into it.
  static std::vector<std::string> added;
  static std::vector<char*> args;
  if (!has_flag(*argc, *argv, "-close_fd_mask=") && !std::getenv("TORVASK_FUZZ_VERBOSE"))
    added.push_back("-close_fd_mask=3");
  if (!has_flag(*argc, *argv, "-artifact_prefix=") &&
      !has_flag(*argc, *argv, "-exact_artifact_path="))
    added.push_back("-artifact_prefix=" + started_in + "/");
  if (added.empty()) return;
  args.assign(*argv, *argv + *argc);
  // Flags go in front of the corpus folders; libFuzzer reads both anywhere.
  for (std::string& a : added) args.insert(args.begin() + 1, a.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

}  // namespace torvask::fuzz
