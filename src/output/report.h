// The merge report.
#pragma once

namespace torvask {

struct options;
struct network;

void rptopen(options* opts);
void rptfiles(const char* name);
void report(network* top, options* opts, int count);

}  // namespace torvask
