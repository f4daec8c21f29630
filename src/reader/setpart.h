// Part families: the part type chooses the primitive library.
#pragma once
#include "netlist/prims.h"
#include "support/context.h"

namespace torvask {

struct network;

// The part type that decides the family for the whole run (the first one met).
struct setpartstate {
  static constexpr stateslot slot = stateslot::setpart;
  char* globalpart = nullptr;  // the run's part type, from -p or the first PART record
};
inline char*& globalpart() { return state<setpartstate>().globalpart; }

void setpart(network* net, const char* text);
int symtype(network* net, const char* type_name);

}  // namespace torvask
