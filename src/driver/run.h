// Resets every module's state so that a new run (or a test) starts clean.
#pragma once

namespace torvask {
void reset_run();
}
