// Part families and their primitive libraries.
#pragma once
#include <cstdint>

namespace torvask {

struct network;

struct prim {
  const char* name;
  int16_t kind;
  int16_t flags;
  int16_t gatefn;
  const char* inputs;
  const char* outputs;
  const char* padpin;
};

extern const prim prims2[26];
extern const prim prims3[30];
extern const prim prims4[47];
extern const prim* prims;
extern int numprim;
extern char* globalpart;
extern const char* const maptypes[4];

void setpart(network* net, const char* text);
int symtype(network* net, const char* type_name);
int maptype(const char* text);
int primkind(int index);

void reset_setpart();

}  // namespace torvask
