// Shared set-up of the fuzz targets.
#pragma once
#include <string>

namespace torvask::fuzz {

// Called from LLVMFuzzerInitialize, before libFuzzer reads its flags.
// Silences the program's own standard output and standard error (libFuzzer
// keeps a copy of the real standard error for its report) unless the command
// line sets -close_fd_mask itself or TORVASK_FUZZ_VERBOSE is set, and makes
// findings land in the folder the fuzzer was started in even while an input
// runs in a temporary folder.
void setup_args(int* argc, char*** argv);

// The folder the fuzzer was started in (absolute).
const std::string& start_dir();

}  // namespace torvask::fuzz
