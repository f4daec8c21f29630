// Guarded heap blocks shared by the two allocator families in check mode:
// a header (link and data size), the zero-filled data, then four guard bytes.
#pragma once
#include <cstddef>

namespace torvask {

struct guard_header {
  guard_header* next;
  std::size_t size;  // data bytes
};

struct guard_list {
  guard_header* head = nullptr;
  guard_header* tail = nullptr;
};

constexpr unsigned char GUARD_BYTE = 0xEE;
constexpr unsigned char RELEASED_BYTE = 0xAA;
constexpr int GUARD_COUNT = 4;
// Larger requests are refused without asking the heap (no heap can meet them).
constexpr std::size_t MAX_HEAP_REQUEST = std::size_t(1) << 40;

// Bytes to request for `data` bytes of data; 0 when that would overflow.
std::size_t guard_total(std::size_t data);
// Fills in the header of zeroed raw memory, writes the guards, appends the
// block to the list and returns the data address.
void* guard_link(guard_list* list, void* raw, std::size_t data);
guard_header* guard_header_of(void* data);
bool guard_contains(const guard_list* list, const guard_header* h);
// What a damaged guard byte is reported with: the tag, the block's address, its
// data size, the index of the guard byte and its value.
using guard_report = void (*)(const char* tag, unsigned long block, unsigned size, int index,
                              unsigned value);
// Reports every damaged guard byte of the block.
void guard_check(const char* tag, const guard_header* h, guard_report report);
// Overwrites the data with RELEASED_BYTE, unlinks the block and frees it.
void guard_release(guard_list* list, guard_header* h);
// Frees every block of the list without checks.
void guard_release_all(guard_list* list);

}  // namespace torvask
