// Name index over the pins of one owner (a symbol or a model symbol) at a time.
// Records are read one group after another, so one owner's pins are looked up
// and appended many times in a row: lists up to SCANPINS long are searched
// directly, longer ones get a hash of their case-folded names, kept up to date
// by the appends. The index covers its owner only while its tail is still the
// last pin of the list, so a list changed elsewhere is simply indexed again.
#pragma once
#include <string>
#include <unordered_map>

#include "support/fold.h"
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
      auto it = byname_.find(key(name));
      return it == byname_.end() ? nullptr : it->second;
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
      for (Pin* p = head; p; p = p->next) byname_.emplace(key(p->name), p);  // first wins
    }
    return nullptr;
  }

  // Notes a pin just appended to the owner's list after `last`.
  void appended(const Owner* o, Pin* last, Pin* p) {
    if (owner_ == o && tail_ == last) {
      tail_ = p;
      byname_.emplace(key(p->name), p);
    }
  }

  void reset() {
    owner_ = nullptr;
    tail_ = nullptr;
    byname_.clear();
  }

 private:
  bool covers(const Owner* o) const { return owner_ && owner_ == o && tail_ && !tail_->next; }
  // Names equal under fstrcmp are equal once ASCII letters are folded.
  static std::string key(const char* name) { return foldkey(name); }

  const Owner* owner_ = nullptr;
  Pin* tail_ = nullptr;
  std::unordered_map<std::string, Pin*> byname_;
};

}  // namespace torvask
