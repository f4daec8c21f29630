// Fuzz target: the LOC parsers on arbitrary texts. The first byte chooses the
// parser (and the operator and part family), the second the primitive kind or
// library row; the rest, up to a NUL byte, is the value after "LOC=" or
// "LOC<>". Every entry parsed is then printed back, copied and compared.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "fuzz_common.h"
#include "location/locs.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/setpart.h"
#include "support/context.h"
#include "support/diag.h"

using namespace torvask;

namespace {

// The kinds the block parser is called for.
constexpr int block_kinds[] = {1, 2, 7, 9, 10, 11, 14, 15, 18, 19, 20, 22, 23};
const char* const families[] = {"2064", "3020", "4005", "4005"};

zebloc* textloc(int prohibit, const char* value) {
  zebloc* z = mkzebloc();
  setloctext(z, prohibit, value);
  return z;
}

// Reads items the way both parsers do, until the end or a bad item.
void fielditems(const char* value) {
  const char* p = value;
  char* sitetype = nullptr;
  for (;;) {
    int isloc, prohibit;
    if (locfield(&p, &isloc, &prohibit, &sitetype) <= 0 || !*p) return;
    ++p;
  }
}

loc* parse(unsigned choice, unsigned row, const char* value) {
  const int prohibit = (choice >> 3) & 1;
  network* net = initnetwork(nullptr);
  setpart(net, families[(choice >> 4) & 3]);
  switch (choice % 6) {
    case 0: {
      int kind = block_kinds[row % (sizeof block_kinds / sizeof block_kinds[0])];
      return getclbloc("U1", "SYM", textloc(prohibit, value), kind);
    }
    case 1: return getioloc("U1", "SIG", textloc(prohibit, value));
    case 2: {
      sym* s = mksym();
      s->name = stralloc("U1");
      s->prim = static_cast<int>(row % static_cast<unsigned>(numprim()));
      return mksymlocs(s, prohibit, value);
    }
    case 3: {
      sig* s = findsig(net, "S1");
      s->ext = (choice >> 6) & 1;
      return mksiglocs(s, prohibit, value);
    }
    case 4: {
      modsym* m = mkmodsym(nullptr);
      m->name = stralloc("M1");
      m->prim = static_cast<int>(row % static_cast<unsigned>(numprim()));
      return mkmodsymlocs(m, prohibit, value);
    }
    default: fielditems(value); return nullptr;
  }
}

void useentries(const loc* list) {
  char reason[1024];
  for (const loc* e = list; e; e = e->next) {
    getlocstring(e);
    int r, c, r2, c2;
    trans_locvals(e, &r, &c, &r2, &c2);
    loc* copy = copyloc(e);
    if (std::string(getlocstring(copy)) != getlocstring(e)) __builtin_trap();
    ioloc_conflict(e, list, reason);
    duplicateloc(e, list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::setup_args(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string value(reinterpret_cast<const char*>(data + 2), size - 2);
  value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
  // Each input is a run of its own.
  context run;
  usecontext use(run);
  try {
    useentries(parse(data[0], data[1], value.c_str()));
  } catch (const exit_request&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
