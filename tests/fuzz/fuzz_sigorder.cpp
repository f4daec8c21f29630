// Fuzz target: the fast placement of new signals against the plain insertion
// walk, on names taken from the input (one per line). The low four bits of
// the first byte give how often the network is settled in between (0:
// never); the next bit follows each name with rising numbered variants of it,
// stretches that mostly go to the head of the list. Any difference in the
// list, or a name that is not found again, stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/walkref.h"
#include "fuzz_common.h"
#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/xstr.h"

using namespace torvask;

namespace {

// The walk keeps its cost quadratic; more names add nothing but time.
constexpr std::size_t MAX_NAMES = 1500;

std::vector<std::string> names_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  std::string cur;
  for (std::size_t i = 0; i <= size && names.size() < MAX_NAMES; ++i) {
    if (i == size || data[i] == '\n' || data[i] == '\0') {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::setup_args(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned settle_every = data[0] % 16;
  std::vector<std::string> names = names_of(data + 1, size - 1);
  if (data[0] & 0x10) {
    std::vector<std::string> stretched;
    for (const std::string& n : names) {
      stretched.push_back(n);
      for (unsigned k = 0; k < n.size() % 5 && stretched.size() < MAX_NAMES; ++k)
        stretched.push_back(n + std::to_string(k * 7));
    }
    names.swap(stretched);
  }
  // Each input is a run of its own.
  context run;
  usecontext use(run);
  network* fast = initnetwork(nullptr);
  for (std::size_t i = 0; i < names.size(); ++i) {
    findsig(fast, names[i].c_str());
    if (settle_every && (i + 1) % settle_every == 0) sigs_settle(fast);
  }
  network* ref = test::walk_network(names);
  const sig* a = fast->sigs;
  const sig* b = ref->sigs;
  for (; a && b; a = a->next, b = b->next)
    if (std::string(a->name) != b->name) __builtin_trap();
  if (a || b) __builtin_trap();
  for (const std::string& n : names) {
    const sig* s = lookupsig(fast, n.c_str());
    if (!s || fstrcmp(s->name, n.c_str()) != 0) __builtin_trap();
  }
  return 0;
}
