// Memory mapped from the system on its own, outside the heap.
#pragma once
#include <cstddef>

namespace torvask {

// Zero-filled memory of `bytes` bytes (a multiple of the page size), starting
// on a multiple of `align` (0, or a power of two no smaller than a page);
// null when there is none.
void* mapchunk(std::size_t bytes, std::size_t align = 0);
// Gives back memory from mapchunk of that size; null does nothing.
void unmapchunk(void* chunk, std::size_t bytes);

}  // namespace torvask
