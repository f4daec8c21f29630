// Records of one list by id, with order labels: every record gets a 64-bit
// label that rises along the list, so whether one record is listed before
// another is one comparison, never a walk. When two neighbours leave no room
// for a new label, the labels of the smallest aligned range around them that
// is sparse enough are spread out; the allowed density falls with the range
// size, which keeps this amortized logarithmic per insertion. The records' own
// `next` chain is kept in step with the ids.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/fold.h"

namespace torvask {

template <class Rec>
struct orderlist {
  // By id; ids start at 1, and 0 stands for none (a list end).
  std::vector<Rec*> of{nullptr};
  std::vector<std::uint64_t> label{0};
  std::vector<std::uint32_t> prev{0}, next{0};
  std::uint32_t head = 0, tail = 0;
  // When false, the records' own chain is left alone while the list grows
  // and made once at the end (chain_ids): linking a record then
  // touches no other record.
  bool chained = true;

  bool earlier(std::uint32_t a, std::uint32_t b) const { return label[a] < label[b]; }

  // Links r before id b (0: at the end), in the ids and in the chain whose
  // head is *headp; gives r's id.
  std::uint32_t link(Rec** headp, Rec* r, std::uint32_t b) {
    const std::uint32_t a = b ? prev[b] : tail;
    const std::uint32_t id = static_cast<std::uint32_t>(of.size());
    of.push_back(r);
    label.push_back(0);
    prev.push_back(a);
    next.push_back(b);
    label[id] = label_between(a, b);
    if (a)
      next[a] = id;
    else
      head = id;
    if (b)
      prev[b] = id;
    else
      tail = id;
    if (!chained) return id;
    r->next = b ? of[b] : nullptr;
    if (a)
      of[a]->next = r;
    else
      *headp = r;
    return id;
  }

  // Links the records' chain in list order and gives its first record.
  // With `order`, the records in list order are also put there.
  Rec* chain_ids(std::vector<Rec*>* order = nullptr) {
    if (!head) return nullptr;
    Rec* r = of[head];
    if (order) {
      order->reserve(of.size() - 1);
      order->push_back(r);
    }
    for (std::uint32_t id = next[head]; id; id = next[id]) {
      r->next = of[id];
      r = of[id];
      if (order) order->push_back(r);
    }
    r->next = nullptr;
    return of[head];
  }

  // Takes over a record that already follows the last one taken over in its
  // chain; gives its id.
  std::uint32_t takeover(Rec* r) {
    Rec* first = head ? of[head] : nullptr;
    Rec* after = r->next;
    const std::uint32_t id = link(&first, r, 0);
    r->next = after;
    return id;
  }

 private:
  static constexpr std::uint64_t MAXLABEL = (std::uint64_t(1) << 63) - 1;
  static constexpr std::uint64_t STEP = std::uint64_t(1) << 24;

  void relabel(std::uint32_t anchor) {
    const std::uint64_t la = label[anchor];
    std::uint32_t lo = anchor, hi = anchor;
    std::uint64_t count = 1;
    for (int i = 1; i <= 63; ++i) {
      const std::uint64_t size = std::uint64_t(1) << i;
      const std::uint64_t base = la & ~(size - 1);
      while (prev[lo] && label[prev[lo]] >= base) {
        lo = prev[lo];
        ++count;
      }
      while (next[hi] && label[next[hi]] - base < size) {
        hi = next[hi];
        ++count;
      }
      const bool sparse = count * 4 <= size && double(count + 1) * std::pow(1.4, i) <= double(size);
      if (sparse || i == 63) {
        const std::uint64_t spacing = size / count;
        std::uint64_t at = base + spacing / 2;
        for (std::uint32_t k = lo;; k = next[k]) {
          label[k] = at;
          at += spacing;
          if (k == hi) break;
        }
        return;
      }
    }
  }

  // A label between the neighbours a and b; a real record never gets label 0,
  // the label of "none".
  std::uint64_t label_between(std::uint32_t a, std::uint32_t b) {
    for (;;) {
      if (!a && !b) return std::uint64_t(1) << 62;
      if (!a) {
        const std::uint64_t lb = label[b];
        if (lb >= 2) return lb > STEP ? lb - STEP : lb / 2;
        relabel(b);
      } else if (!b) {
        const std::uint64_t room = MAXLABEL - label[a];
        if (room >= 1) return label[a] + (room > STEP ? STEP : (room + 1) / 2);
        relabel(a);
      } else {
        if (label[b] - label[a] >= 2) return label[a] + (label[b] - label[a]) / 2;
        relabel(a);
      }
    }
  }
};

// The folded text of a name, and for each position the end of the digit run
// it stands in (the position itself outside runs).
inline void foldruns(const char* text, std::vector<unsigned char>& out,
                     std::vector<std::uint32_t>& runs) {
  const std::size_t L = std::strlen(text);
  out.resize(L);
  runs.resize(L);
  for (std::size_t i = 0; i < L; ++i) out[i] = fold_weight[static_cast<unsigned char>(text[i])];
  std::uint32_t end = static_cast<std::uint32_t>(L);
  for (std::size_t i = L; i-- > 0;) {
    const bool digit = out[i] >= '0' && out[i] <= '9';
    if (!digit) end = static_cast<std::uint32_t>(i);
    runs[i] = digit ? end : static_cast<std::uint32_t>(i);
  }
}

}  // namespace torvask
