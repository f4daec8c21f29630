/*
 * Serves chunks straight from mmap and keeps no record of them, so the caller must hand the same
 * size back to unmapchunk.
 */
#include "support/mapmem.h"

#include <cstdint>

#include <sys/mman.h>

namespace torvask {

void* mapchunk(std::size_t bytes, std::size_t align) {
  // Mapped with `align` to spare, then trimmed to the boundary at both ends.
  const std::size_t spare = align;
  void* raw =
      mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  if (!align) return raw;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
  // With align 0x200000, at 0x201000 rounds up to start 0x400000; 0x1ff000 spare bytes go in
  // front, 0x1000 behind.
  const std::uintptr_t start = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  if (start > at) munmap(raw, start - at);
  const std::size_t tail = spare - (start - at);
  // Exactly `bytes` stay mapped, all that unmapchunk will later give back.
  if (tail) munmap(reinterpret_cast<void*>(start + bytes), tail);
  return reinterpret_cast<void*>(start);
}

void unmapchunk(void* chunk, std::size_t bytes) {
  if (chunk) munmap(chunk, bytes);
}

}  // namespace torvask
