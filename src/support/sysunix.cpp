// System services: file status, dates, the time of day and the machine type.
#include "support/sysunix.h"

namespace torvask {

int machine = 1;
long mktemp_pid = 0;

void reset_sysunix() {
  machine = 1;
  mktemp_pid = 0;
}

}  // namespace torvask
