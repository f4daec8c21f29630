// Checked allocators: zero-filled memory, guard-byte check modes (ALOC_CHECK,
// XMEM_CHECK), and fatal out-of-memory stops.
#pragma once
#include <cstddef>

namespace torvask {

// Records and texts of the run. Never returns null.
void* aloc(unsigned count, unsigned size);
// Keeps `ahead` of the run's larger chunks mapped and their pages provided on
// a thread of its own, once the run needs them; 0 (the default) makes each on
// the calling thread when it is needed.
void aloc_feed(unsigned ahead);
void xfree(void* p);
void aloc_error(unsigned count, unsigned size);
void aloc_check_node(const char* tag, void* block);  // block = header address
void aloc_check_list(const char* tag);

// Memory for file-name objects and string builders.
void xrmem(void** p, unsigned count, unsigned size);
void xdmem(void** p, unsigned count, unsigned size);
void xfmem(void* p);
void xmem_check_list(const char* tag);

template <class T>
T* alocT() {
  return static_cast<T*>(aloc(1, sizeof(T)));
}

}  // namespace torvask
