// Tables smaller than a large page come from the heap; larger ones are mapped
// on large-page boundaries and offered to the kernel for large pages.
#include "support/tablemem.h"

#include <cstdint>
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
  // Mapped with a large page to spare, then trimmed to boundaries at both ends.
  const std::size_t want = span(bytes);
  void* raw =
      mmap(nullptr, want + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (at + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
  if (start > at) munmap(raw, start - at);
  const std::size_t tail = LARGE_PAGE - (start - at);
  if (tail) munmap(reinterpret_cast<void*>(start + want), tail);
  void* mem = reinterpret_cast<void*>(start);
  madvise(mem, want, MADV_HUGEPAGE);
  return mem;
}

void table_free(void* p, std::size_t bytes) {
  if (!p) return;
  if (mapped(bytes))
    munmap(p, span(bytes));
  else
    std::free(p);
}

}  // namespace torvask
