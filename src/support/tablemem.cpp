// Tables smaller than a large page come from the heap; larger ones are mapped
// on large-page boundaries and offered to the kernel for large pages.
#include "support/tablemem.h"

#include "support/mapmem.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace torvask {

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t(2) << 20;

bool mapped(std::size_t bytes) { return bytes >= LARGE_PAGE; }
std::size_t span(std::size_t bytes) { return (bytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1); }

}  // namespace

void* table_zalloc(std::size_t bytes) {
  if (!mapped(bytes)) {
    void* p = std::calloc(1, bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const std::size_t want = span(bytes);
  void* mem = mapchunk(want, LARGE_PAGE);
  if (!mem) throw std::bad_alloc();
  madvise(mem, want, MADV_HUGEPAGE);
  return mem;
}

void table_free(void* p, std::size_t bytes) {
  if (!p) return;
  if (mapped(bytes))
    unmapchunk(p, span(bytes));
  else
    std::free(p);
}

}  // namespace torvask
