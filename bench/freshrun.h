// A benchmark's run: each measured round may start from a fresh run context,
// as a new run of the program does.
#pragma once
#include <memory>
#include <optional>

#include "support/context.h"

namespace torvask::bench {

inline void freshrun() {
  static std::unique_ptr<context> run;
  static std::optional<usecontext> use;
  use.reset();
  run = std::make_unique<context>();
  use.emplace(*run);
}

}  // namespace torvask::bench
