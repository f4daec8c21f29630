// Part families: the choice of the primitive library by the part type.
#include "reader/setpart.h"

#include <iterator>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Selects the library by the first character of text and records the part
// type on the network.
void setfamily(network* net, const char* text) {
  // prims and numprim must change together, because symtype uses numprim as the bound when it
  // walks prims. Any other first character leaves library, family and part type untouched.
  switch (text[0]) {
    case '2':
      prims() = prims2;
      numprim() = static_cast<int>(std::size(prims2));
      net->family = FAMILY2;
      break;
    case '3':
      prims() = prims3;
      numprim() = static_cast<int>(std::size(prims3));
      net->family = FAMILY3;
      break;
    case '4':
      prims() = prims4;
      numprim() = static_cast<int>(std::size(prims4));
      net->family = FAMILY4;
      break;
    default: return;
  }
  net->parttype = stralloc(text);
}

}  // namespace

// The first valid part type fixes the family for the run. After 4005, a network giving 4010 is
// accepted, but 3020 ends the run with code 7. Text that does not start with 2, 3 or 4 falls back
// to the run's part type, or ends the run when there is none.
void setpart(network* net, const char* text) {
  if (!text) return;
  char first = text[0];
  if (first == '2' || first == '3' || first == '4') {
    if (!globalpart()) {
      globalpart() = stralloc(text);
      setfamily(net, text);
    } else if (globalpart()[0] != first) {
      say(msgs::E271_PART_CONFLICT, globalpart(), text);
      say(msgs::E271_PART_CONFLICT_END);
      errexit(7);
    } else if (net->family == FAMILY_NONE) {
      setfamily(net, text);
    }
    return;
  }
  if (!globalpart()) {
    say(msgs::E270_PART_INVALID, text);
    say(msgs::E270_PART_INVALID_END, 'p');
    errexit(7);
  }
  setfamily(net, globalpart());
}

// The result is an index into the current library, so a library must be chosen first. -1 means no
// such primitive, which rdsym takes as a macro.
int symtype(network*, const char* type_name) {
  const primstate& lib = state<primstate>();
  if (!lib.prims) {
    say(msgs::E15_NO_PART_YET);
    errexit(6);
  }
  for (int i = 0; i < lib.numprim; ++i)
    if (fstrcmp(lib.prims[i].name, type_name) == 0) return i;
  return -1;
}

}  // namespace torvask
