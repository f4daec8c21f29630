// Hashed name table with 16-bit flag words and 16-bit item handles.
#pragma once
#include <cstdint>

namespace torvask {

struct symitem {
  char* name;
  uint16_t flags;
  uint16_t next;  // next free item while the item is free
};

// Flag bits of the names in the table.
enum { SYM_REPORTED = 2 };  // a netlist file name already listed or reported missing

int findsym(const char* name, int mask);
int addsym(const char* name, int mask);
// 1 when the name is already in the table with SYM_REPORTED; otherwise adds it
// so and gives 0.
int symintable(const char* name);
// The item of a handle (for tests); null for an invalid handle.
symitem* symitem_of(int handle);

}  // namespace torvask
