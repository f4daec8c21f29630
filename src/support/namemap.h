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
// A table too big for the processor's caches (TEXT_SLOTS slots and more)
// of a map with Inline > 0 also keeps, in each entry, the folded text of a
// name of at most Inline bytes. A look-up that finds such a name then reads
// the table alone, not the record its value points to: one memory access
// where there would be two. Longer names are read through KeyOf as before.
// The texts are made once, when the table first grows that big; small
// tables stay small. Tables of a large page and more lie in large pages
// (support/tablemem.h).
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
#include "support/tablemem.h"

namespace torvask {

// From this many slots on, a table of a map that keeps texts keeps them.
inline constexpr std::size_t TEXT_SLOTS = std::size_t(1) << 17;

template <class V, class KeyOf, std::size_t Inline = 0>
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
  ~namemap() { table_free(table_, bytes()); }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Slots in the table (0 before the first entry).
  std::size_t capacity() const { return table_ ? std::size_t(mask_) + 1 : 0; }
  std::size_t bytes() const {
    return capacity() * (keepstexts() ? sizeof(textentry) : sizeof(entry));
  }
  // Whether the entries keep the texts of short names.
  bool keepstexts() const { return Inline > 0 && texts_; }

  // The value whose name equals `name` once folded, or V{}. When several
  // were inserted under one name, the one inserted first.
  V find(const char* name) const { return count_ ? find(name, foldhash(name)) : V{}; }
  V find(const char* name, std::uint32_t hash) const {
    if (!count_) return V{};
    if constexpr (Inline > 0) {
      if (keepstexts()) {
        const textentry* slots = static_cast<const textentry*>(table_);
        for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
          const textentry& s = slots[i];
          const V v = s.e.value();
          if (v == V{}) return V{};
          if (s.e.hash == hash && (s.t.islong() ? foldeq(key_(v), name) : s.t.holds(name)))
            return v;
        }
      }
    }
    const entry* slots = static_cast<const entry*>(table_);
    for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      const entry& e = slots[i];
      const V v = e.value();
      if (v == V{}) return V{};
      if (e.hash == hash && foldeq(key_(v), name)) return v;
    }
  }

  // Adds v under `hash`, the foldhash of its name, whether or not an equal
  // name is already held (a look-up just missed, or several are wanted).
  void insert(V v) { insert(v, foldhash(key_(v))); }
  void insert(V v, std::uint32_t hash) {
    if (!fits(std::size_t(count_) + 1, capacity())) rehash(table_ ? capacity() * 2 : FIRST);
    const entry e{hash, v};
    if (keepstexts())
      place(static_cast<textentry*>(table_), textentry{e, textof(v)});
    else
      place(static_cast<entry*>(table_), e);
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
    const bool gone = keepstexts() ? erasein(static_cast<textentry*>(table_), v, hash)
                                   : erasein(static_cast<entry*>(table_), v, hash);
    if (gone) --count_;
    return gone;
  }

  // Makes room for n entries in all without growing on the way.
  void reserve(std::size_t n) {
    if (n == 0) return;
    std::size_t cap = table_ ? capacity() : FIRST;
    while (!fits(n, cap)) cap *= 2;
    if (cap > capacity()) rehash(cap);
  }

  // Drops every entry and gives the table back.
  void clear() {
    table_free(table_, bytes());
    table_ = nullptr;
    mask_ = 0;
    count_ = 0;
    texts_ = false;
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

  // The folded text of a short name, zero-filled after it (a name never
  // holds a zero byte, so the empty name is all zeros), or the mark of a
  // longer one: a zero byte, then a one.
  static constexpr std::size_t TEXT = Inline < 2 ? 2 : Inline;
  struct text {
    unsigned char b[TEXT] = {};
    // Takes the folded text of the name, or the mark when it is longer.
    void fold(const char* name) {
      std::size_t n = 0;
      for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (n == TEXT) {
          std::memset(b, 0, TEXT);
          b[1] = 1;
          return;
        }
        b[n++] = fold_weight[*p];
      }
    }
    bool islong() const { return b[0] == 0 && b[1] == 1; }
    // Whether this is the folded text of the name (this not the mark).
    bool holds(const char* name) const {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
      for (std::size_t k = 0; k < TEXT; ++k, ++p) {
        if (fold_weight[*p] != b[k]) return false;
        if (!*p) return true;
      }
      return !*p;
    }
  };
  struct textentry {
    entry e;
    text t;
  };

  static constexpr std::size_t FIRST = 8;
  static constexpr std::size_t MAXSLOTS = std::size_t(1) << 31;

  // Whether n entries keep a table of cap slots within its load.
  static bool fits(std::size_t n, std::size_t cap) { return 4 * n <= 3 * cap; }

  static const entry& head(const entry& s) { return s; }
  static const entry& head(const textentry& s) { return s.e; }

  text textof(V v) const {
    text t;
    t.fold(key_(v));
    return t;
  }

  template <class S>
  void place(S* slots, const S& s) {
    std::uint32_t i = head(s).hash & mask_;
    while (head(slots[i]).value() != V{}) i = (i + 1) & mask_;
    slots[i] = s;
  }

  template <class S>
  bool erasein(S* slots, V v, std::uint32_t hash) {
    std::uint32_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      if (head(slots[i]).value() == V{}) return false;
      if (head(slots[i]).value() == v) break;
    }
    for (std::uint32_t j = (i + 1) & mask_; head(slots[j]).value() != V{}; j = (j + 1) & mask_) {
      // The entry at j may fill the gap at i unless its home lies after i
      // (cyclically) up to j.
      const std::uint32_t home = head(slots[j]).hash & mask_;
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (!stays) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = S{};
    return true;
  }

  // Moves every entry of the old table of oldcap slots into the new one,
  // giving each its text when the new table keeps texts and the old did not.
  template <class From, class To>
  void moveall(const From* old, std::size_t oldcap, To* slots) {
    // Each run of full slots is moved front to back from a free slot on, so
    // that entries of one name keep their order of insertion.
    std::size_t start = 0;
    while (start < oldcap && head(old[start]).value() != V{}) ++start;
    for (std::size_t k = 1; k <= oldcap; ++k) {
      const From& s = old[(start + k) & (oldcap - 1)];
      if (head(s).value() == V{}) continue;
      if constexpr (std::is_same_v<From, To>)
        place(slots, s);
      else
        place(slots, textentry{s, textof(s.value())});
    }
  }

  void rehash(std::size_t cap) {
    if (cap > MAXSLOTS) throw std::bad_alloc();
    void* old = table_;
    const std::size_t oldcap = capacity();
    const std::size_t oldbytes = bytes();
    const bool oldtexts = keepstexts();
    const bool texts = Inline > 0 && cap >= TEXT_SLOTS;
    table_ = table_zalloc(cap * (texts ? sizeof(textentry) : sizeof(entry)));
    mask_ = static_cast<std::uint32_t>(cap - 1);
    texts_ = texts;
    if (old) {
      if (oldtexts)
        moveall(static_cast<const textentry*>(old), oldcap, static_cast<textentry*>(table_));
      else if (texts)
        moveall(static_cast<const entry*>(old), oldcap, static_cast<textentry*>(table_));
      else
        moveall(static_cast<const entry*>(old), oldcap, static_cast<entry*>(table_));
    }
    table_free(old, oldbytes);
  }

  void swap(namemap& o) noexcept {
    std::swap(table_, o.table_);
    std::swap(mask_, o.mask_);
    std::swap(count_, o.count_);
    std::swap(texts_, o.texts_);
    std::swap(key_, o.key_);
  }

  void* table_ = nullptr;  // entry or, while texts_, textentry slots
  std::uint32_t mask_ = 0;
  std::uint32_t count_ = 0;
  bool texts_ = false;
  [[no_unique_address]] KeyOf key_{};
};

}  // namespace torvask
