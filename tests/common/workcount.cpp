// The counters of workcount.h.
//
// fstrcmp: the product's own source is compiled here under another name, and
// torvask::fstrcmp is defined as a front that counts and calls it. The linker
// takes this definition and never needs the library's object for fstrcmp, so
// the whole test binary, the product code in it included, compares through the
// front. (Should that object ever define more than fstrcmp and be needed for
// it, the link fails on a second definition rather than counting nothing.)
#define fstrcmp fstrcmp_uncounted
#include "support/fstrcmp.cpp"
#undef fstrcmp

#include <atomic>
#include <cstdlib>
#include <new>

#include "common/workcount.h"

namespace torvask {

namespace {
std::atomic<std::uint64_t> compares{0};
}  // namespace

int fstrcmp(const char* a, const char* b) {
  compares.fetch_add(1, std::memory_order_relaxed);
  return fstrcmp_uncounted(a, b);
}

}  // namespace torvask

namespace {
std::atomic<std::uint64_t> news{0};
std::atomic<std::uint64_t> newbytes{0};
}  // namespace

// The replaceable global allocation functions; the array and nothrow forms
// come back to these.
void* operator new(std::size_t size) {
  news.fetch_add(1, std::memory_order_relaxed);
  newbytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace torvask::test {

workcount work_of(const std::function<void()>& fn) {
  auto now = [] {
    return workcount{compares.load(std::memory_order_relaxed), news.load(std::memory_order_relaxed),
                     newbytes.load(std::memory_order_relaxed)};
  };
  const workcount before = now();
  fn();
  const workcount after = now();
  return {after.compares - before.compares, after.news - before.news, after.bytes - before.bytes};
}

}  // namespace torvask::test
