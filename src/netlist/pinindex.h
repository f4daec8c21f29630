// Name index over the pins of one owner (a symbol or a model symbol) at a time.
// Records are read one group after another, so one owner's pins are looked up
// and appended many times in a row: lists up to SCANPINS long are searched
// directly, longer ones get a hash of their case-folded names, kept up to date
// by the appends. The index covers its owner only while its tail is still the
// last pin of the list, so a list changed elsewhere is simply indexed again.
#pragma once
#include <cstdint>

#include "support/fold.h"
#include "support/namemap.h"
#include "support/xstr.h"

namespace torvask {

template <class Owner, class Pin>
class pinindex {
 public:
  static constexpr int SCANPINS = 32;

  // The pin of that name on the owner, or null; *last becomes the last pin
  // of the owner's list (null for an empty list).
  Pin* find(const Owner* o, Pin* head, const char* name, Pin** last) {
    if (covers(o)) {
      *last = tail_;
      if (!name) return nullptr;  // a null name equals none
      missed_ = name;
      missedhash_ = foldhash(name);
      return byname_.find(name, missedhash_);
    }
    int count = 0;
    *last = nullptr;
    for (Pin* p = head; p; p = p->next, ++count) {
      if (fstrcmp(p->name, name) == 0) return p;
      *last = p;
    }
    if (count > SCANPINS) {
      reset();
      owner_ = o;
      tail_ = *last;
      byname_.reserve(2 * static_cast<size_t>(count));
      for (Pin* p = head; p; p = p->next)
        if (p->name) byname_.emplace(p);  // first wins
    }
    return nullptr;
  }

  // Notes a pin just appended to the owner's list after `last`.
  void appended(const Owner* o, Pin* last, Pin* p) {
    if (owner_ == o && tail_ == last) {
      tail_ = p;
      // The name a look-up just missed is usually the new pin's own text.
      if (p->name) byname_.emplace(p, p->name == missed_ ? missedhash_ : foldhash(p->name));
    }
  }

  void reset() {
    owner_ = nullptr;
    tail_ = nullptr;
    missed_ = nullptr;
    byname_.clear();
  }

 private:
  bool covers(const Owner* o) const { return owner_ && owner_ == o && tail_ && !tail_->next; }

  const Owner* owner_ = nullptr;
  Pin* tail_ = nullptr;
  const char* missed_ = nullptr;  // the name of the last look-up through the index, and its hash
  std::uint32_t missedhash_ = 0;
  struct pinname {
    const char* operator()(const Pin* p) const { return p->name; }
  };
  namemap<Pin*, pinname> byname_;
};

}  // namespace torvask
