/*
 * Keeps heap blocks on a singly linked list, oldest first, and detects writes just past their
 * data. guard_total sizes the request, guard_link makes the raw memory a listed block, guard_check
 * inspects it, and the release functions free it. Callers hold data addresses, which
 * guard_header_of maps back.
 */
#include "support/guard.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace torvask {

static unsigned char* data_of(const guard_header* h) {
  return reinterpret_cast<unsigned char*>(const_cast<guard_header*>(h) + 1);
}

std::size_t guard_total(std::size_t data) {
  std::size_t extra = sizeof(guard_header) + GUARD_COUNT;
  // Subtracting from the limit keeps the test itself from wrapping.
  if (data > SIZE_MAX - extra) return 0;
  return data + extra;
}

void* guard_link(guard_list* list, void* raw, std::size_t data) {
  guard_header* h = static_cast<guard_header*>(raw);
  h->next = nullptr;
  h->size = data;
  if (list->tail)
    list->tail->next = h;
  else
    list->head = h;
  list->tail = h;
  std::memset(data_of(h) + data, GUARD_BYTE, GUARD_COUNT);
  return data_of(h);
}

guard_header* guard_header_of(void* data) { return static_cast<guard_header*>(data) - 1; }

// Compares addresses without reading through h, so h need not point at a block.
bool guard_contains(const guard_list* list, const guard_header* h) {
  for (const guard_header* b = list->head; b; b = b->next)
    if (b == h) return true;
  return false;
}

void guard_check(const char* tag, const guard_header* h, guard_report report) {
  const unsigned char* guard = data_of(h) + h->size;
  for (int i = 0; i < GUARD_COUNT; ++i) {
    if (guard[i] == GUARD_BYTE) continue;
    report(tag, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)),
           static_cast<unsigned>(h->size), i, static_cast<unsigned>(guard[i]));
  }
}

// h must be on the list, since the walk finds its predecessor for the unlinking.
void guard_release(guard_list* list, guard_header* h) {
  guard_header* prev = nullptr;
  for (guard_header* b = list->head; b && b != h; b = b->next) prev = b;
  std::memset(data_of(h), RELEASED_BYTE, h->size);
  if (prev)
    prev->next = h->next;
  else
    list->head = h->next;
  // With the only block gone, tail becomes null and the next guard_link sets head again.
  if (list->tail == h) list->tail = prev;
  std::free(h);
}

void guard_release_all(guard_list* list) {
  while (list->head) {
    // The link is read before its block is freed.
    guard_header* next = list->head->next;
    std::free(list->head);
    list->head = next;
  }
  list->tail = nullptr;
}

}  // namespace torvask
