#include "driver/run.h"

namespace torvask {

void reset_diag();
void reset_aloc();
void reset_sysunix();
void reset_inputfiles();
void reset_netlist();
void reset_symtbl();
void reset_scanner();
void reset_setpart();
void reset_netread();
void reset_locutil();
void reset_cmdline();
void reset_merge();
void reset_output();

void reset_run() {
  reset_diag();
  reset_sysunix();
  reset_inputfiles();
  reset_symtbl();
  reset_scanner();
  reset_setpart();
  reset_netread();
  reset_locutil();
  reset_cmdline();
  reset_merge();
  reset_output();
  reset_netlist();
  reset_aloc();
}

}  // namespace torvask
