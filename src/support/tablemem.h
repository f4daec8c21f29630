// Memory for the slot arrays of hash tables. A table of millions of slots is
// probed at random places, one per look-up: in small pages nearly every probe
// of a big table also misses the processor's cache of address translations,
// so a table that big is laid in large pages where the system offers them.
#pragma once
#include <cstddef>

namespace torvask {

// Zero-filled memory of `bytes` bytes (more than 0), aligned for any object
// and, from a large page's size on, on large-page boundaries; throws
// std::bad_alloc when there is none.
void* table_zalloc(std::size_t bytes);
// Gives back memory from table_zalloc of that size; null does nothing.
void table_free(void* p, std::size_t bytes);

}  // namespace torvask
