// Exact fast placement of new signals in network.sigs.
//
// The insertion walk puts a new name x before the earliest-listed signal y
// with fstrcmp(x, y) >= 0. fstrcmp decides at the first position where the
// case-folded names differ, so a trie over the folded names yields that set
// of signals as a union of pieces: along x's path, at depth d, every sibling
// branch holds names that first differ from x right there, and the character
// rules (end of name, non-digit against non-digit, digit against non-digit,
// digit runs by value from d) tell which of them x is not lower than.
// Each trie node keeps the earliest-listed name below it; digit branches also
// keep, per length k, the earliest-listed name below them whose digit run goes
// on for at most k more digits, which answers the digit-run comparisons. "Earliest-listed"
// is read from order labels kept on the list (64-bit labels with local
// relabelling), so no list walk is needed.
#include "netlist/sigorder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "netlist/orderlist.h"

namespace torvask {

namespace {

struct tnode {
  std::uint32_t child;    // first child; children sorted by ch
  std::uint32_t sibling;  // next child of the same parent
  std::uint32_t first;    // earliest-listed signal below (0 none)
  std::uint32_t self;     // signal whose folded name ends here
  std::uint32_t ex;       // digit branches: offset of the run-length table in expool
  std::uint32_t exlen;    // entries in that table
  unsigned char ch;
};

inline bool isdig(unsigned char c) { return c >= '0' && c <= '9'; }

std::uint32_t excap(std::uint32_t n) { return n == 0 ? 0 : std::bit_ceil(n < 2 ? 2u : n); }

}  // namespace

// The list, by signal id, comes from orderlist.
struct sigorder : orderlist<sig> {
  std::vector<tnode> nodes{tnode{}};  // node 0 is the root
  std::vector<std::uint32_t> expool;

  // Per insertion.
  std::vector<unsigned char> f;
  std::vector<std::uint32_t> runend;
  std::uint32_t best = 0;

  void cand(std::uint32_t id) {
    if (id && (!best || earlier(id, best))) best = id;
  }

  // Earliest signal below digit branch m whose digit run below m is at most k long.
  void runs_upto(std::uint32_t m, long k) {
    if (k < 0) return;
    const tnode& n = nodes[m];
    if (!n.exlen) return;
    cand(expool[n.ex + (k < long(n.exlen) ? static_cast<std::uint32_t>(k) : n.exlen - 1)]);
  }

  // Names below digit branch `node` whose run so far equals s[0..k) (k >= 1,
  // no leading zero): those whose run value is below s[0..len), or equal to it
  // when `equal` is set.
  void walk_le(std::uint32_t node, long k, const unsigned char* s, long len, bool equal) {
    for (;;) {
      if (k == len) {
        if (equal) runs_upto(node, 0);
        return;
      }
      // Every run shorter than s is lower; only runs of the same length need
      // their digits compared, and there are none when no run below is long enough.
      runs_upto(node, len - k - 1);
      if (long(nodes[node].exlen) - 1 < len - k) return;
      std::uint32_t follow = 0;
      for (std::uint32_t c = nodes[node].child; c; c = nodes[c].sibling) {
        unsigned char ch = nodes[c].ch;
        if (!isdig(ch)) continue;
        if (ch >= s[k]) {
          if (ch == s[k]) follow = c;
          break;
        }
        runs_upto(c, len - k - 1);
      }
      if (!follow) return;
      node = follow;
      ++k;
    }
  }

  // Digit branch m (first digit ch, not '0') against the significant digits s.
  void start_le(std::uint32_t m, unsigned char ch, const unsigned char* s, long len, bool equal) {
    if (len == 0) return;
    if (ch < s[0])
      runs_upto(m, len - 1);
    else if (ch > s[0])
      runs_upto(m, len - 2);
    else
      walk_le(m, 1, s, len, equal);
  }

  // Branch '0' against a run x that starts with a non-zero digit: names whose
  // run value is at most that of x.
  void zero_chain(std::uint32_t m, const unsigned char* x, long len) {
    for (std::uint32_t node = m; node;) {
      // Runs below shorter than x hold fewer significant digits: lower.
      runs_upto(node, len - 1);
      if (long(nodes[node].exlen) - 1 < len) return;
      std::uint32_t zero = 0;
      for (std::uint32_t c = nodes[node].child; c; c = nodes[c].sibling) {
        unsigned char ch = nodes[c].ch;
        if (ch == '0')
          zero = c;
        else if (isdig(ch))
          start_le(c, ch, x, len, true);
      }
      node = zero;
    }
  }

  // The earliest-listed signal that the new folded name f is not lower than.
  std::uint32_t place() {
    best = 0;
    const long L = static_cast<long>(f.size());
    std::uint32_t n = 0;
    for (long d = 0;; ++d) {
      if (d == L) {
        cand(nodes[n].self);  // an equal name
        break;
      }
      unsigned char xd = f[d];
      cand(nodes[n].self);  // a name that x extends
      bool xdig = isdig(xd);
      std::uint32_t follow = 0;
      for (std::uint32_t c = nodes[n].child; c; c = nodes[c].sibling) {
        unsigned char ch = nodes[c].ch;
        if (ch == xd) {
          follow = c;
          if (!xdig) break;  // nothing after it can be lower
        } else if (!xdig && ch > xd) {
          break;
        } else if (best && !earlier(nodes[c].first, best)) {
          continue;  // nothing below is listed before the best found so far
        } else if (!isdig(ch)) {
          if (xdig || ch < xd) cand(nodes[c].first);
        } else if (xdig) {
          long end = runend[d];
          if (ch != '0' && xd != '0') {
            start_le(c, ch, &f[d], end - d, false);
          } else if (xd == '0') {
            long z = d;
            while (z < end && f[z] == '0') ++z;
            start_le(c, ch, &f[z], end - z, false);
          } else {
            zero_chain(c, &f[d], end - d);
          }
        }
      }
      if (!follow) break;
      n = follow;
    }
    return best;
  }

  std::uint32_t child_of(std::uint32_t n, unsigned char ch) {
    std::uint32_t prevc = 0;
    std::uint32_t c = nodes[n].child;
    for (; c && nodes[c].ch < ch; c = nodes[c].sibling) prevc = c;
    if (c && nodes[c].ch == ch) return c;
    std::uint32_t k = static_cast<std::uint32_t>(nodes.size());
    tnode t{};
    t.ch = ch;
    t.sibling = c;
    nodes.push_back(t);
    if (prevc)
      nodes[prevc].sibling = k;
    else
      nodes[n].child = k;
    return k;
  }

  void note_run(std::uint32_t m, std::uint32_t r, std::uint32_t id) {
    tnode& n = nodes[m];
    if (r >= n.exlen) {
      std::uint32_t len = r + 1;
      if (len > excap(n.exlen)) {
        std::uint32_t at = static_cast<std::uint32_t>(expool.size());
        expool.resize(expool.size() + excap(len), 0);
        if (n.exlen) std::memmove(&expool[at], &expool[n.ex], n.exlen * sizeof(std::uint32_t));
        n.ex = at;
      }
      std::uint32_t carry = n.exlen ? expool[n.ex + n.exlen - 1] : 0;
      for (std::uint32_t j = n.exlen; j < len; ++j) expool[n.ex + j] = carry;
      n.exlen = len;
    }
    // The entries only get earlier with the length: stop at the first one
    // that is already earlier than the new signal.
    for (std::uint32_t j = r; j < n.exlen; ++j) {
      std::uint32_t& e = expool[n.ex + j];
      if (e && !earlier(id, e)) break;
      e = id;
    }
  }

  void enter(std::uint32_t id) {
    std::uint32_t n = 0;
    if (!nodes[0].first || earlier(id, nodes[0].first)) nodes[0].first = id;
    const std::size_t L = f.size();
    for (std::size_t d = 0; d < L; ++d) {
      n = child_of(n, f[d]);
      if (!nodes[n].first || earlier(id, nodes[n].first)) nodes[n].first = id;
      if (isdig(f[d])) note_run(n, runend[d] - static_cast<std::uint32_t>(d + 1), id);
    }
    if (!nodes[n].self || earlier(id, nodes[n].self)) nodes[n].self = id;
  }

  void fold(const char* name) { foldruns(name, f, runend); }
};

sigorder* sigorder_make() { return new sigorder; }

void sigorder_free(sigorder* o) { delete o; }

void sigorder_adopt(sigorder* o, sig* s) {
  const std::uint32_t id = o->takeover(s);
  if (s->name) {
    o->fold(s->name);
    o->enter(id);
  }
}

void sigorder_insert(sigorder* o, sig** head, sig* s) {
  if (!s->name) {
    // fstrcmp puts a missing name below every name: it goes to the end.
    o->link(head, s, 0);
    return;
  }
  o->fold(s->name);
  std::uint32_t before = o->place();
  std::uint32_t id = o->link(head, s, before);
  o->enter(id);
}

}  // namespace torvask
