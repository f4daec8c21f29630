// The by-name index used throughout the program: names equal under fstrcmp
// (equal once ASCII letters are folded) are the same key.
//
// Open addressing with linear probing over a power-of-two table kept at most
// three quarters full (so that a network of 24 signals fits 32 slots). An entry holds the folded
// hash of its name and the value; the name itself is never copied: it is read from the value (a
// record, or an index into a table of names) through KeyOf. A probe compares the stored hashes
// first and reads a name only when they agree, and growing moves the entries by their stored hashes
// without reading a name at all. A map holds no memory until its first entry and starts small, so
// the many indexes of small networks cost next to nothing.
//
// V is a pointer or an integer handle; V{} (null, 0) marks a free slot and is
// never a value. KeyOf maps a value to its name: `const char* operator()(V)`.
// Callers that look a name up and then add it pass the hash they computed
// for the look-up, so that each name is hashed once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "support/fold.h"

namespace torvask {

template <class V, class KeyOf>
class namemap {
 public:
  namemap() = default;
  explicit namemap(KeyOf key) : key_(key) {}
  namemap(const namemap&) = delete;
  namemap& operator=(const namemap&) = delete;
  namemap(namemap&& o) noexcept { swap(o); }
  namemap& operator=(namemap&& o) noexcept {
    if (this != &o) {
      clear();
      swap(o);
    }
    return *this;
  }
  ~namemap() { delete[] slots_; }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Slots in the table (0 before the first entry); each is sizeof(entry) bytes.
  std::size_t capacity() const { return slots_ ? std::size_t(mask_) + 1 : 0; }
  std::size_t bytes() const { return capacity() * sizeof(entry); }

  // The value whose name equals `name` once folded, or V{}. When several
  // were inserted under one name, the one inserted first.
  V find(const char* name) const { return count_ ? find(name, foldhash(name)) : V{}; }
  V find(const char* name, std::uint32_t hash) const {
    if (!count_) return V{};
    for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      const entry& e = slots_[i];
      if (e.value() == V{}) return V{};
      if (e.hash == hash && foldeq(key_(e.value()), name)) return e.value();
    }
  }

  // Adds v under `hash`, the foldhash of its name, whether or not an equal
  // name is already held (a look-up just missed, or several are wanted).
  void insert(V v) { insert(v, foldhash(key_(v))); }
  void insert(V v, std::uint32_t hash) {
    if (!fits(std::size_t(count_) + 1, capacity())) rehash(slots_ ? capacity() * 2 : FIRST);
    place(v, hash);
    ++count_;
  }

  // The value already held under v's name, or else v, then added: the first
  // of equal names stays.
  V emplace(V v) { return emplace(v, foldhash(key_(v))); }
  V emplace(V v, std::uint32_t hash) {
    V old = find(key_(v), hash);
    if (old != V{}) return old;
    insert(v, hash);
    return v;
  }

  // Removes the entry of v itself (not merely one of an equal name); false
  // when v is not held. Later entries of the run move back into the gap, so
  // every remaining value is still reached from its home slot.
  bool erase(V v) { return erase(v, foldhash(key_(v))); }
  bool erase(V v, std::uint32_t hash) {
    if (!count_) return false;
    std::uint32_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      if (slots_[i].value() == V{}) return false;
      if (slots_[i].value() == v) break;
    }
    for (std::uint32_t j = (i + 1) & mask_; slots_[j].value() != V{}; j = (j + 1) & mask_) {
      // The entry at j may fill the gap at i unless its home lies after i
      // (cyclically) up to j.
      const std::uint32_t home = slots_[j].hash & mask_;
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (!stays) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = entry{};
    --count_;
    return true;
  }

  // Makes room for n entries in all without growing on the way.
  void reserve(std::size_t n) {
    if (n == 0) return;
    std::size_t cap = slots_ ? capacity() : FIRST;
    while (!fits(n, cap)) cap *= 2;
    if (cap > capacity()) rehash(cap);
  }

  // Drops every entry and gives the table back.
  void clear() {
    delete[] slots_;
    slots_ = nullptr;
    mask_ = 0;
    count_ = 0;
  }

 private:
  // The value is kept as bytes, so that an entry with a pointer takes 12
  // bytes, not 16: a table of millions of slots is a fourth smaller.
  static_assert(std::is_trivially_copyable_v<V>);
  struct entry {
    std::uint32_t hash = 0;
    unsigned char bytes[sizeof(V)] = {};
    entry() = default;
    entry(std::uint32_t h, V v) : hash(h) { std::memcpy(bytes, &v, sizeof(V)); }
    V value() const {
      V v;
      std::memcpy(&v, bytes, sizeof(V));
      return v;
    }
  };
  static constexpr std::size_t FIRST = 8;
  static constexpr std::size_t MAXSLOTS = std::size_t(1) << 31;

  // Whether n entries keep a table of cap slots within its load.
  static bool fits(std::size_t n, std::size_t cap) { return 4 * n <= 3 * cap; }

  void place(V v, std::uint32_t hash) {
    std::uint32_t i = hash & mask_;
    while (slots_[i].value() != V{}) i = (i + 1) & mask_;
    slots_[i] = entry{hash, v};
  }

  void rehash(std::size_t cap) {
    if (cap > MAXSLOTS) throw std::bad_alloc();
    entry* old = slots_;
    const std::size_t oldcap = capacity();
    slots_ = new entry[cap]();
    mask_ = static_cast<std::uint32_t>(cap - 1);
    // Each run of full slots is moved front to back from a free slot on, so
    // that entries of one name keep their order of insertion.
    std::size_t start = 0;
    while (start < oldcap && old[start].value() != V{}) ++start;
    for (std::size_t k = 1; k <= oldcap; ++k) {
      const entry& e = old[(start + k) & (oldcap - 1)];
      if (e.value() != V{}) place(e.value(), e.hash);
    }
    delete[] old;
  }

  void swap(namemap& o) noexcept {
    std::swap(slots_, o.slots_);
    std::swap(mask_, o.mask_);
    std::swap(count_, o.count_);
    std::swap(key_, o.key_);
  }

  entry* slots_ = nullptr;
  std::uint32_t mask_ = 0;
  std::uint32_t count_ = 0;
  [[no_unique_address]] KeyOf key_{};
};

}  // namespace torvask
