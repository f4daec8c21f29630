// The allocator of file-name objects and string builders: zero-filled heap
// blocks, released one by one. Check mode (environment variable XMEM_CHECK
// defined at the first call of the run) guards every block and reports damage
// on standard error.
#include <cstdint>
#include <cstdlib>

#include "support/aloc.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/guard.h"
#include "support/messages.h"

namespace torvask {

namespace {

// The file-name memory of a run: the blocks of check mode (in normal mode the
// blocks are the heap's, each given back by its user). The run's end frees
// the blocks still held.
struct xmemstate {
  static constexpr stateslot slot = stateslot::xmem;
  bool first_call = true;
  bool check_mode = false;
  guard_list blocks;

  xmemstate() = default;
  xmemstate(const xmemstate&) = delete;
  xmemstate& operator=(const xmemstate&) = delete;
  ~xmemstate() { guard_release_all(&blocks); }
};

void report_guard(const char* tag, unsigned long block, unsigned size, int index, unsigned value) {
  say(msgs::XMEM_GUARD, tag, block, size, index, value);
}

void xmem_nomem() {
  say(msgs::NOMEM);
  errexit(3);
}

}  // namespace

void xrmem(void** p, unsigned count, unsigned size) {
  xmemstate& st = state<xmemstate>();
  if (st.first_call) {
    st.first_call = false;
    st.check_mode = std::getenv("XMEM_CHECK") != nullptr;
  }
  std::size_t bytes = std::size_t(count) * std::size_t(size);
  if (bytes == 0) bytes = 1;
  if (!st.check_mode) {
    *p = bytes > MAX_HEAP_REQUEST ? nullptr : std::calloc(1, bytes);
    return;
  }
  xmem_check_list("xrmem");
  std::size_t total = guard_total(bytes);
  void* raw = (total && total <= MAX_HEAP_REQUEST) ? std::calloc(1, total) : nullptr;
  *p = raw ? guard_link(&st.blocks, raw, bytes) : nullptr;
}

void xdmem(void** p, unsigned count, unsigned size) {
  xrmem(p, count, size);
  if (!*p) xmem_nomem();
}

void xfmem(void* p) {
  if (!p) return;
  xmemstate& st = state<xmemstate>();
  if (!st.check_mode) {
    std::free(p);
    return;
  }
  guard_header* h = guard_header_of(p);
  if (!guard_contains(&st.blocks, h)) {
    say(msgs::XMEM_NOT_FOUND, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
    return;
  }
  xmem_check_list("xfmem");
  guard_release(&st.blocks, h);
}

void xmem_check_list(const char* tag) {
  for (guard_header* h = state<xmemstate>().blocks.head; h; h = h->next)
    guard_check(tag, h, report_guard);
}

}  // namespace torvask
