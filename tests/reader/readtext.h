// Reads an inline netlist text through the reader, capturing what it prints.
#pragma once
#include <cstring>
#include <string>

#include "common/testutil.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"

namespace torvask::test {

struct Read {
  network* net = nullptr;
  std::string out;  // standard output of the read
  int rc = 0;       // readnet's result
  sig* operator()(const char* name) const { return lookupsig(net, name); }
};

inline Read readtext(const std::string& text) {
  Read r;
  initnetwork(&r.net);
  qelfile* fp = qelfromtext(text.data(), text.size());
  r.out = stdout_of([&] { r.rc = readnet(r.net, fp); });
  qelclose(fp);
  return r;
}

inline sym* symnamed(sym* list, const char* name) {
  for (sym* s = list; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  return nullptr;
}

}  // namespace torvask::test
