// Warnings about parameters on non-primitive symbols.
#pragma once

namespace torvask {

struct network;

void chksymparms(network* net);

}  // namespace torvask
