// The record allocator: zero-filled memory that never comes back null.
//
// Normal mode hands out memory from large zeroed chunks (a bump allocator), so
// that millions of small records cost next to nothing; a release does nothing.
// Check mode (environment variable ALOC_CHECK defined at the first call of the
// run) gives every block a header and four guard bytes and verifies all blocks
// on every allocation and release.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <memory>

#include "support/aloc.h"
#include "support/chunkfeed.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/guard.h"
#include "support/mapmem.h"
#include "support/messages.h"

namespace torvask {

namespace {

// One chunk of the bump allocator, or a block of its own for a big request.
struct chunk {
  chunk* next;
  std::size_t mapped;  // bytes mapped for it, 0 for heap memory (keeps the data 16-byte aligned)
};

constexpr std::size_t CHUNK_SIZE = std::size_t(1) << 20;
// Once a run has taken a few chunks from the heap, it grows in larger ones,
// mapped on their own (made ready on a thread of their own when the run may
// use more than one).
constexpr std::size_t MAPPED_CHUNK = std::size_t(4) << 20;
constexpr unsigned HEAP_CHUNKS = 8;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVASK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TORVASK_ASAN)
// Under the address sanitizer every record gets a block of its own, so that
// overruns in the code that uses them are caught.
constexpr std::size_t BIG_REQUEST = 0;
#else
constexpr std::size_t BIG_REQUEST = CHUNK_SIZE / 4;
#endif

// The allocator of a run: its chunks, and the blocks of check mode. A new run
// starts without any; the run's end gives them all back.
struct alocstate {
  static constexpr stateslot slot = stateslot::aloc;
  bool first_call = true;
  bool check_mode = false;
  chunk* chunks = nullptr;        // every chunk and big block, newest first
  unsigned char* bump = nullptr;  // free space of the newest chunk
  std::size_t bump_left = 0;
  unsigned heap_chunks = 0;         // chunks taken from the heap
  unsigned feedahead = 0;           // mapped chunks to keep ready; 0: no feed
  std::unique_ptr<chunkfeed> feed;  // made with the first mapped chunk
  guard_list blocks;                // check-mode blocks in allocation order

  alocstate() = default;
  alocstate(const alocstate&) = delete;
  alocstate& operator=(const alocstate&) = delete;
  ~alocstate() { release(); }

  // Gives back every chunk and block, and starts afresh (the next call reads
  // the environment again).
  void release() {
    feed.reset();
    while (chunks) {
      chunk* next = chunks->next;
      if (chunks->mapped)
        unmapchunk(chunks, chunks->mapped);
      else
        std::free(chunks);
      chunks = next;
    }
    bump = nullptr;
    bump_left = 0;
    heap_chunks = 0;
    guard_release_all(&blocks);
    first_call = true;
    check_mode = false;
  }
};

// Zero-filled heap memory, or null. Requests that no heap can satisfy are
// refused here rather than handed to calloc.
void* heap_zalloc(std::size_t bytes) {
  if (bytes > MAX_HEAP_REQUEST) return nullptr;
  return std::calloc(1, bytes);
}

void* new_block(alocstate& st, std::size_t bytes) {
  void* raw = heap_zalloc(sizeof(chunk) + bytes);
  if (!raw) return nullptr;
  chunk* c = static_cast<chunk*>(raw);
  c->next = st.chunks;
  st.chunks = c;
  return c + 1;
}

// A chunk of MAPPED_CHUNK bytes (its header included), from the feed when the
// run keeps one; null when no memory.
void* new_mapped_chunk(alocstate& st) {
  if (st.feedahead && !st.feed) st.feed = std::make_unique<chunkfeed>(MAPPED_CHUNK, st.feedahead);
  void* mem = st.feed ? st.feed->take() : nullptr;
  if (!mem) mem = mapchunk(MAPPED_CHUNK);
  if (!mem) return nullptr;
  chunk* c = static_cast<chunk*>(mem);
  c->next = st.chunks;
  c->mapped = MAPPED_CHUNK;
  st.chunks = c;
  return c + 1;
}

void* bump_alloc(alocstate& st, std::size_t bytes, std::size_t align) {
  if (bytes > BIG_REQUEST) return new_block(st, bytes);
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(st.bump);
  std::size_t skip = (align - (at & (align - 1))) & (align - 1);
  if (!st.bump || skip + bytes > st.bump_left) {
    // A small run stays in heap chunks; a run that has taken a few grows in
    // large mapped ones.
    const bool big = st.heap_chunks >= HEAP_CHUNKS;
    void* fresh = big ? new_mapped_chunk(st) : new_block(st, CHUNK_SIZE);
    if (!fresh) return nullptr;
    if (!big) ++st.heap_chunks;
    st.bump = static_cast<unsigned char*>(fresh);
    st.bump_left = big ? MAPPED_CHUNK - sizeof(chunk) : CHUNK_SIZE;
    skip = 0;
  }
  unsigned char* p = st.bump + skip;
  st.bump += skip + bytes;
  st.bump_left -= skip + bytes;
  return p;
}

void report_guard(const char* tag, unsigned long block, unsigned size, int index, unsigned value) {
  say(msgs::HEAP_GUARD, tag, block, size, index, value);
}

}  // namespace

void aloc_feed(unsigned ahead) {
  alocstate& st = state<alocstate>();
  st.feedahead = ahead;
  if (!ahead) st.feed.reset();
}

void aloc_error(unsigned count, unsigned size) {
  say(msgs::NOMEM_NEEDED, count, size);
  say(msgs::NOMEM_INSTALLED);
  say(msgs::NOMEM_GUIDE, pgm_name);
}

void* aloc(unsigned count, unsigned size) {
  alocstate& st = state<alocstate>();
  if (st.first_call) {
    st.first_call = false;
    st.check_mode = std::getenv("ALOC_CHECK") != nullptr;
  }
  if (count == 0 || size == 0) count = size = 1;
  std::size_t bytes = std::size_t(count) * std::size_t(size);
  if (!st.check_mode) {
    // An object's alignment divides its size, so the lowest set bit of the
    // byte count suits any object a request can hold; 16 is the most any needs.
    std::size_t align = bytes & (~bytes + 1u);
    if (align > 16) align = 16;
    void* p = bump_alloc(st, bytes, align);
    if (!p) {
      aloc_error(count, size);
      errexit(3);
    }
    return p;
  }
  aloc_check_list("aloc");
  std::size_t total = guard_total(bytes);
  void* raw = total ? heap_zalloc(total) : nullptr;
  if (!raw) {
    aloc_error(static_cast<unsigned>(total), 1);
    errexit(3);
  }
  return guard_link(&st.blocks, raw, bytes);
}

void aloc_check_node(const char* tag, void* block) {
  guard_check(tag, static_cast<guard_header*>(block), report_guard);
}

void aloc_check_list(const char* tag) {
  for (guard_header* h = state<alocstate>().blocks.head; h; h = h->next)
    guard_check(tag, h, report_guard);
}

void xfree(void* p) {
  if (!p) return;
  alocstate& st = state<alocstate>();
  if (!st.check_mode) return;
  guard_header* h = guard_header_of(p);
  if (!guard_contains(&st.blocks, h)) {
    say(msgs::HEAP_NOT_FOUND, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
    return;
  }
  aloc_check_node("xfree: node", h);
  aloc_check_list("xfree: list");
  guard_release(&st.blocks, h);
}

}  // namespace torvask
