// Exact fast placement of new signals in network.sigs.
//
// The insertion walk puts a new name x before the earliest-listed signal y
// with fstrcmp(x, y) >= 0. fstrcmp decides at the first position p where the
// case-folded names differ, so a radix tree over the folded names (each taken
// with its end mark, so that no name is a prefix of another) splits the
// listed signals, along x's path, into pieces whose relation to x is known
// from the characters at p:
//   - x's character is not a digit: a non-digit branch is lower when its
//     character weighs less (the end mark weighs least), a digit branch never;
//   - x's character is a digit: a non-digit branch is lower; digit branches
//     compare the digit runs from p by value (leading zeros skipped, the
//     longer significant run is larger, equal lengths digit by digit), and
//     equal values fall back to the characters at p.
// Every node keeps the earliest-listed signal below it. The run comparisons
// are answered by staircases: a node whose edge ends in a digit keeps, for
// the signals below it, the earliest-listed one whose digit run (the run
// through the edge's last character) ends at or before a given position; a
// node whose edge ends in a '0' also keeps the earliest-listed one whose run
// has at most a given number of significant digits from that zero on. Only
// the points where the answer changes are stored.
//
// Edges are read from the names themselves, nodes exist only where names
// branch, and a staircase point stands for a name below a branch, so the
// memory is a few words per signal plus at most one point per character of
// the names: long names cost no more than their text. "Earliest-listed" is
// read from order labels on the list (64-bit labels, spread out locally when
// two neighbours leave no room), so the list is never walked.
//
// A new name costs a walk along its own characters and a look at each branch
// that leaves its path; digits are compared one by one (a word at a time)
// only where a branch and the name have runs of the same significant length
// and exactly one of them starts with zeros there. A node with many children
// 1 to 9 keeps a digit table: its branches 1 to 9 are weighed at once, from
// minima by run end and digit, and all its non-digit branches from one
// minimum; the table is kept up to date by minimum updates as names arrive.
//
// A name that is not lower than the head's goes to the head whatever the
// rest of the list holds, with one comparison. The tree is only told of such
// signals (and of a list it takes over) when a name needs a real search, so
// names that keep arriving in rising order never build it.
#include "netlist/sigorder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "netlist/orderlist.h"
#include "support/fold.h"
#include "support/xstr.h"

namespace torvask {

namespace {

inline bool isdig(unsigned char c) { return c >= '0' && c <= '9'; }

struct alignas(32) tnode {  // one node never straddles two cache lines
  std::uint32_t depth = 0;  // length of the folded prefix the node stands for
  std::uint32_t child = 0;  // block of the children in the pool, by character (0 none: a leaf)
  std::uint32_t first = 0;  // earliest-listed signal below; its name spells the edge
  std::uint32_t erun = 0;   // end of the digit run from the edge's first character (at most depth)
  // Inner nodes whose edge ends in a digit: the staircase by run end. Its
  // last point is (fkey, first); a staircase of that one point alone keeps
  // no block (ends 0).
  std::uint32_t ends = 0;
  std::uint32_t fkey = 0;
  // Inner nodes whose edge ends in '0': the staircase by significant length.
  std::uint32_t sigl = 0;
  unsigned char ch = 0;      // first character of the edge
  unsigned char after0 = 0;  // the character after the edge's leading zeros, when it holds it
  std::uint16_t zeros = 0;   // '0' characters the edge starts with (at most ZCAP)
};

static_assert(sizeof(tnode) == 32);

constexpr std::uint16_t ZCAP = 0xffff;

// The length of the common prefix of a[0..n) and b[0..n), a word at a time.
std::size_t same_prefix(const unsigned char* a, const unsigned char* b, std::size_t n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 32 <= n && std::memcmp(a + i, b + i, 32) == 0; i += 32) {
    }
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// A staircase point: `id` is the earliest-listed signal whose key is at most
// `key`. Points rise in key and get earlier in the list.
struct step {
  std::uint32_t key;
  std::uint32_t id;
};

// A child as its parent's block holds it, in one step: the node, the first
// character of its edge and the child's earliest-listed signal, so that
// weighing the branches of a node reads the one block, not every child.
// Nodes and signals are numbered in 28 bits; the character is split over the
// two top nibbles.
constexpr std::uint32_t KIDBITS = 28;
constexpr std::uint32_t KIDMASK = (std::uint32_t(1) << KIDBITS) - 1;
inline step kidstep(std::uint32_t node, unsigned char ch, std::uint32_t first) {
  return step{node | std::uint32_t(ch >> 4) << KIDBITS, first | std::uint32_t(ch & 15) << KIDBITS};
}
inline std::uint32_t kidnode(const step& s) { return s.key & KIDMASK; }
inline std::uint32_t kidfirst(const step& s) { return s.id & KIDMASK; }
inline unsigned char kidch(const step& s) {
  return static_cast<unsigned char>((s.key >> KIDBITS) << 4 | s.id >> KIDBITS);
}

// Blocks of 2^k steps in one array, the first step of a block holding the
// number of entries after it: staircases, and the children of a node in the
// order of their characters, so that a walk over them reads one block instead
// of following a chain of nodes. Freed blocks are kept per size for reuse.
class blockpool {
 public:
  // Fetches the block at `at` ahead of its use.
  void touch(std::uint32_t at) const { __builtin_prefetch(&mem_[at]); }

  std::span<const step> entries(std::uint32_t at) const {
    return at ? std::span<const step>(&mem_[at + 1], mem_[at].key) : std::span<const step>();
  }

  // A word the block keeps beside its count (a children block: its node's
  // digit table); it moves with the block.
  std::uint32_t tag(std::uint32_t at) const { return mem_[at].id; }
  void settag(std::uint32_t at, std::uint32_t t) { mem_[at].id = t; }

  // Adds the child k (kidstep) to the children block at (0: none yet);
  // returns where the block now is.
  std::uint32_t add_child(std::uint32_t at, step k) {
    const std::uint32_t n = at ? mem_[at].key : 0;
    if (!at || cap(n) < n + 2) {
      const std::uint32_t grown = alloc(n + 1);
      if (at) {
        std::copy(mem_.begin() + at, mem_.begin() + at + n + 1, mem_.begin() + grown);
        release(at, cap(n));
      } else {
        mem_[grown].id = 0;
      }
      at = grown;
    }
    step* b = &mem_[at + 1];
    std::uint32_t i = n;
    const unsigned char ch = kidch(k);
    for (; i > 0 && kidch(b[i - 1]) > ch; --i) b[i] = b[i - 1];
    b[i] = k;
    mem_[at].key = n + 1;
    return at;
  }

  // The entry of child `node` in the children block at.
  step& child(std::uint32_t at, std::uint32_t node) {
    step* b = &mem_[at + 1];
    std::uint32_t i = 0;
    while (kidnode(b[i]) != node) ++i;
    return b[i];
  }

  std::uint32_t single(std::uint32_t key, std::uint32_t id) {
    std::uint32_t at = alloc(1);
    mem_[at].key = 1;
    mem_[at + 1] = step{key, id};
    return at;
  }

  // Two points, the first with the smaller key and the later signal.
  std::uint32_t pair(std::uint32_t k1, std::uint32_t id1, std::uint32_t k2, std::uint32_t id2) {
    std::uint32_t at = alloc(2);
    mem_[at].key = 2;
    mem_[at + 1] = step{k1, id1};
    mem_[at + 2] = step{k2, id2};
    return at;
  }

  std::uint32_t size(std::uint32_t at) const { return mem_[at].key; }

  void reserve(std::size_t n) { mem_.reserve(n); }

  // Gives back the block at `at`; 0 (no block) to store in its place.
  std::uint32_t drop(std::uint32_t at) {
    release(at, cap(mem_[at].key));
    return 0;
  }

  // A copy of the staircase at `from` with every key lowered by `shift`.
  std::uint32_t copy(std::uint32_t from, std::uint32_t shift) {
    const std::uint32_t n = mem_[from].key;
    const std::uint32_t at = alloc(n);
    std::copy(mem_.begin() + from, mem_.begin() + from + n + 1, mem_.begin() + at);
    for (std::uint32_t i = 1; i <= n; ++i) mem_[at + i].key -= shift;
    return at;
  }

  // The earliest-listed signal whose key is at most k (0 none).
  std::uint32_t upto(std::uint32_t at, std::uint64_t k) const {
    const step* b = &mem_[at + 1];
    const step* e = b + mem_[at].key;
    const step* p =
        std::upper_bound(b, e, k, [](std::uint64_t v, const step& s) { return v < s.key; });
    return p == b ? 0 : (p - 1)->id;
  }

  // Adds the point (key, id); `earlier` orders ids by list position. True
  // when an earlier signal with a key at most as large is there already.
  template <class Earlier>
  bool add(std::uint32_t& at, std::uint32_t key, std::uint32_t id, Earlier earlier) {
    std::uint32_t n = mem_[at].key;
    step* b = &mem_[at + 1];
    step* pos =
        std::upper_bound(b, b + n, key, [](std::uint32_t v, const step& s) { return v < s.key; });
    if (pos != b && earlier((pos - 1)->id, id)) return true;
    step* from = pos != b && (pos - 1)->key == key ? pos - 1 : pos;
    step* to = pos;
    while (to != b + n && earlier(id, to->id)) ++to;
    const std::uint32_t i = static_cast<std::uint32_t>(from - b);
    const std::uint32_t gone = static_cast<std::uint32_t>(to - from);
    if (gone == 0) {
      if (cap(n) < n + 2) {
        const std::uint32_t grown = alloc(n + 1);
        std::copy(mem_.begin() + at, mem_.begin() + at + n + 1, mem_.begin() + grown);
        release(at, cap(n));
        at = grown;
      }
      b = &mem_[at + 1];
      std::copy_backward(b + i, b + n, b + n + 1);
    } else {
      std::copy(b + i + gone, b + n, b + i + 1);
    }
    b[i] = step{key, id};
    const std::uint32_t m = n + 1 - gone;
    mem_[at].key = m;
    // Give back the unused upper half(s) of a block that shrank.
    for (std::uint32_t c = cap(n); c / 2 >= cap(m); c /= 2) release(at + c / 2, c / 2);
    return false;
  }

 private:
  static std::uint32_t cap(std::uint32_t n) { return std::bit_ceil(n + 1); }

  // A block for n points.
  std::uint32_t alloc(std::uint32_t n) {
    const std::uint32_t c = cap(n);
    std::vector<std::uint32_t>& fl = freed_[std::countr_zero(c)];
    if (!fl.empty()) {
      const std::uint32_t at = fl.back();
      fl.pop_back();
      return at;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(mem_.size());
    mem_.resize(mem_.size() + c);
    return at;
  }

  void release(std::uint32_t at, std::uint32_t c) { freed_[std::countr_zero(c)].push_back(at); }

 public:
  std::size_t bytes() const {
    std::size_t n = mem_.capacity() * sizeof(step);
    for (const auto& fl : freed_) n += fl.capacity() * sizeof(std::uint32_t);
    return n;
  }

 private:
  std::vector<step> mem_{step{0, 0}};  // offset 0 stands for "none"
  std::vector<std::uint32_t> freed_[33];
};

// Digit tables: for the children of a node whose edges start with the
// digits 1 to 9, at the node's depth d, the earliest-listed signals by the
// end of their digit run through d. A table holds up to TCLASSES such run
// ends (the points where any child's staircase steps), and the earliest
// signal below the node's children whose edges start with a non-digit. The
// run ends stand together (a query reads them in one go), then for each a
// row of 16 words: for y = 1..8 the earliest signal of the children 1..y
// whose run ends at or before it, then for y = 2..9 the same over the
// children y..9 (0 for none). A query for a digit x then reads two words
// instead of weighing every child: the lighter children that x is not lower
// than are those whose run ends no later than x's, the heavier ones those
// whose run ends earlier.
constexpr std::uint32_t TCLASSES = 8;
constexpr std::uint32_t TROW = 16;
// Where a row holds the children 1..y and y..9.
constexpr std::uint32_t upto_digit(std::uint32_t y) { return y - 1; }
constexpr std::uint32_t from_digit(std::uint32_t y) { return 6 + y; }
// A node gets a table once it has this many children 1..9 (with fewer, the
// branches are weighed one by one for less than keeping a table costs).
constexpr std::uint32_t TMIN = 7;
// The tag of a node that gets no table: its children have more run ends
// than a table holds, or were all leaves when there were enough of them.
constexpr std::uint32_t NOTABLE = ~std::uint32_t(0);

class digittables {
 public:
  // A table of m rows (0: none); its rows are not set.
  std::uint32_t alloc(std::uint32_t m) {
    std::vector<std::uint32_t>& fl = freed_[m];
    std::uint32_t t;
    if (!fl.empty()) {
      t = fl.back();
      fl.pop_back();
    } else {
      t = static_cast<std::uint32_t>(mem_.size());
      mem_.resize(mem_.size() + 2 + (1 + TROW) * m);
    }
    mem_[t] = m;
    return t;
  }
  void release(std::uint32_t t) { freed_[mem_[t]].push_back(t); }
  void reserve(std::size_t words) { mem_.reserve(words); }

  std::uint32_t rows(std::uint32_t t) const { return mem_[t]; }
  std::uint32_t& nondigit(std::uint32_t t) { return mem_[t + 1]; }
  // The run ends, rising.
  std::uint32_t* ends(std::uint32_t t) { return &mem_[t + 2]; }
  std::uint32_t* row(std::uint32_t t, std::uint32_t i) { return &mem_[t + 2 + mem_[t] + TROW * i]; }

  std::size_t bytes() const {
    std::size_t n = mem_.capacity() * sizeof(std::uint32_t);
    for (const auto& fl : freed_) n += fl.capacity() * sizeof(std::uint32_t);
    return n;
  }

 private:
  std::vector<std::uint32_t> mem_{0};  // offset 0 stands for "none"
  std::vector<std::uint32_t> freed_[TCLASSES + 1];
};

}  // namespace

// The list, by signal id, comes from orderlist; the names by id are kept
// beside it.
struct sigorder : orderlist<sig> {
  // The folded-name reads go through the signal: a copy of every name
  // pointer would cost 8 bytes a signal.
  const unsigned char* nameof(std::uint32_t id) const {
    return reinterpret_cast<const unsigned char*>(of[id]->name);
  }

  std::vector<tnode> nodes{tnode{}};  // node 0 is the root
  blockpool pool;
  digittables tabs;  // by the tag of a children block

  // Per insertion: the folded name with its end mark, and for each position
  // the end of the digit run there (the position itself for a non-digit) and,
  // for digits, the first non-zero digit from there on in the run (the run's
  // end when there is none); then the path of the name in the tree.
  std::vector<unsigned char> f;
  std::vector<std::uint32_t> runend;
  std::vector<std::uint32_t> nonzero;
  std::vector<std::uint32_t> path;
  // The nodes on the way down with a digit table that the name's digit 1 to
  // 9 there reads (and settle brings up to date).
  std::vector<std::uint32_t> tabbed;
  std::uint32_t best = 0;
  std::uint64_t bestlabel = ~std::uint64_t(0);  // label of best (above every label when none)
  // Where the name leaves the tree: below `parent` at position `pos`; inside
  // the edge of child `split` when that is set. A name equal to one in the
  // tree ends on that name's leaf instead.
  struct {
    std::uint32_t parent, pos, split;
    bool equal;
  } leave{};
  // The branches that leave the path: node, position, character there.
  struct branchat {
    std::uint32_t node, pos;
    std::uint32_t first;  // the node's earliest-listed signal
    unsigned char ch;
    bool atstart;  // pos is the start of the node's edge
  };
  std::vector<branchat> branches;
  std::size_t nbranch = 0, branchcap = 0;

  // Signal id is listed before the best place found so far.
  bool better(std::uint32_t id) const { return id && label[id] < bestlabel; }
  void cand(std::uint32_t id) {
    if (better(id)) {
      best = id;
      bestlabel = label[id];
    }
  }
  // Nothing below node v is listed before the best place found so far.
  bool useless(std::uint32_t v) const { return label[nodes[v].first] >= bestlabel; }

  // The folded character at position p of the names below node v.
  unsigned char at(std::uint32_t v, std::uint32_t p) const {
    return fold_weight[nameof(nodes[v].first)[p]];
  }

  // End of the digit run through position p of node v's edge (at most the
  // node's depth); p holds a digit.
  std::uint32_t run_end(std::uint32_t v, std::uint32_t p) const {
    const tnode& n = nodes[v];
    if (p < n.erun) return n.erun;
    const unsigned char* s = nameof(n.first);
    while (p < n.depth && isdig(s[p])) ++p;
    return p;
  }

  // The earliest signal below v whose digit run through position p of v's
  // edge ends at or before position k; 0 also when no signal below v is
  // listed before the best place found so far.
  std::uint32_t upto(std::uint32_t v, std::uint32_t p, std::uint64_t k) const {
    const std::uint32_t e = run_end(v, p);
    const tnode& n = nodes[v];
    if (e < n.depth) return e <= k ? n.first : 0;
    if (useless(v)) return 0;
    if (k >= n.fkey) return n.first;
    return n.ends ? pool.upto(n.ends, k) : 0;
  }

  // Signals below v whose digits from P (P + 1 onwards inside v's edge or
  // below it) run exactly m digits and spell a number below w[0..m), or equal
  // to it when `orequal` is set; the digit at P equals w[0].
  void equal_length(std::uint32_t v, std::uint32_t P, const unsigned char* w, std::uint32_t m,
                    bool orequal) {
    std::uint32_t pos = P + 1;
    for (;;) {
      const std::uint32_t D = nodes[v].depth;
      if (pos < D) {
        // Equal characters are digits, as w holds digits only.
        const unsigned char* s = nameof(nodes[v].first);
        const std::uint32_t lim = std::min(D, P + m);
        pos += static_cast<std::uint32_t>(same_prefix(s + pos, w + (pos - P), lim - pos));
        if (pos < D) {
          const unsigned char c = fold_weight[s[pos]];
          if (pos - P == m) {
            if (orequal && !isdig(c)) cand(nodes[v].first);
          } else if (isdig(c) && c < w[pos - P]) {
            cand(upto(v, pos, P + m));
          }
          return;  // a shorter run (counted already), or decided by the digits
        }
      }
      if (pos - P == m) {
        if (orequal) cand(upto(v, pos - 1, P + m));
        return;
      }
      const unsigned char wc = w[pos - P];
      std::uint32_t follow = 0;
      for (const step& k : pool.entries(nodes[v].child)) {
        const std::uint32_t c = kidnode(k);
        const unsigned char ch = kidch(k);
        if (ch > wc) break;
        if (!isdig(ch)) continue;
        if (ch == wc)
          follow = c;
        else if (better(kidfirst(k)))
          cand(upto(c, pos, P + m));
      }
      if (!follow || useless(follow)) return;
      v = follow;
      ++pos;
    }
  }

  // Signals below v whose significant digits start at z with the digit c
  // (not a zero) of v's edge: those whose value is below that of w[0..m), or
  // equal to it when `orequal` is set.
  void significant(std::uint32_t v, std::uint32_t z, unsigned char c, const unsigned char* w,
                   std::uint32_t m, bool orequal) {
    cand(upto(v, z, z + m - 1));  // fewer significant digits
    if (c < w[0]) {
      cand(upto(v, z, z + m));
    } else if (c == w[0]) {
      const std::uint32_t t = upto(v, z, z + m);
      if (better(t)) equal_length(v, z, w, m, orequal);
    }
  }

  // Signals below v whose runs hold zeros from P (a '0' of v's edge) on:
  // those whose value is at most that of w[0..m), whose first digit is not a
  // zero. Follows the chain of '0' branches below v.
  void zeros(std::uint32_t v, std::uint32_t P, bool atstart, const unsigned char* w,
             std::uint32_t m) {
    for (;;) {
      if (useless(v)) return;
      const std::uint32_t e = run_end(v, P);
      std::uint32_t z = P + 1;
      unsigned char c;
      if (atstart && nodes[v].zeros < ZCAP) {
        z = std::min(P + nodes[v].zeros, e);
        c = nodes[v].after0;
      } else {
        while (z < e && at(v, z) == '0') ++z;
        c = z < e ? at(v, z) : 0;
      }
      if (z < e) {
        significant(v, z, c, w, m, true);
        return;
      }
      if (e < nodes[v].depth) {
        cand(nodes[v].first);  // zeros only: the value is 0
        return;
      }
      cand(pool.upto(nodes[v].sigl, m - 1));
      const std::uint32_t t = pool.upto(nodes[v].sigl, m);
      if (!better(t)) return;
      const std::uint32_t D = nodes[v].depth;
      std::uint32_t zero = 0;
      for (const step& k : pool.entries(nodes[v].child)) {
        const unsigned char ch = kidch(k);
        if (ch > '9') break;
        if (ch == '0')
          zero = kidnode(k);
        else if (isdig(ch) && better(kidfirst(k)))
          significant(kidnode(k), D, ch, w, m, true);
      }
      if (!zero) return;
      v = zero;
      P = D;
      atstart = true;
    }
  }

  // The signals below v differ from x first at position p (inside v's edge
  // or at its start), where both hold a digit, y for them: those that x is
  // not lower than.
  void digit_branch(std::uint32_t v, std::uint32_t p, unsigned char y, bool atstart) {
    const unsigned char xd = f[p];
    const std::uint32_t ex = runend[p];
    if (y != '0' && xd != '0') {
      // Runs of equal length are decided by the first digits.
      cand(upto(v, p, y < xd ? ex : ex - 1));
    } else if (y != '0') {
      const std::uint32_t z = nonzero[p];
      if (z < ex) significant(v, p, y, &f[z], ex - z, false);
    } else {
      zeros(v, p, atstart, &f[p], ex - p);
    }
  }

  // Walks the new folded name f down the tree, recording its path and where
  // it leaves the tree (for enter). With `query` set, it also weighs the
  // branches that leave the path: those decided by their first character at
  // once, those that need their digit runs compared are kept for place.
  void descend(bool query) {
    best = 0;
    bestlabel = ~std::uint64_t(0);
    path.clear();
    tabbed.clear();
    nbranch = 0;
    std::uint32_t n = 0;
    std::uint32_t d = 0;
    for (;;) {
      const unsigned char xd = f[d];
      std::uint32_t follow = 0;
      const std::uint32_t block = nodes[n].child;
      const std::span<const step> kids = pool.entries(block);
      const std::uint32_t t = block ? pool.tag(block) : 0;
      if (xd >= '1' && xd <= '9' && t && t != NOTABLE) tabbed.push_back(n);
      if (!query || !isdig(xd)) {
        // Only lighter branches before the name's own can be lower.
        for (const step& k : kids) {
          const unsigned char ch = kidch(k);
          if (ch >= xd) {
            if (ch == xd) follow = kidnode(k);
            break;
          }
          if (query && !isdig(ch)) cand(kidfirst(k));
        }
      } else {
        // A digit: every non-digit branch is lower, digit branches compare
        // runs; a digit table answers for the branches 1 to 9 at once.
        if (xd != '0' && t && t != NOTABLE) {
          cand(tabs.nondigit(t));
          tabquery(t, xd, runend[d]);
          // Only the '0' branch and the name's own are left; both come no
          // later than the name's character.
          for (const step& k : kids) {
            const unsigned char ch = kidch(k);
            if (ch >= xd) {
              if (ch == xd) follow = kidnode(k);
              break;
            }
            if (ch == '0') keep(kidnode(k), d, ch, true, kidfirst(k));
          }
        } else {
          for (const step& k : kids) {
            const unsigned char ch = kidch(k);
            if (ch == xd)
              follow = kidnode(k);
            else if (!isdig(ch))
              cand(kidfirst(k));
            else
              keep(kidnode(k), d, ch, true, kidfirst(k));
          }
        }
      }
      leave = {n, d, 0, false};
      if (!follow) return;
      const std::uint32_t D = nodes[follow].depth;
      std::uint32_t q = d + 1;
      while (q < D && at(follow, q) == f[q]) ++q;
      if (q < D) {
        if (query) weigh(follow, q, at(follow, q));
        leave.split = follow;
        leave.pos = q;
        return;
      }
      path.push_back(follow);
      // Settle updates the node's staircases: fetch them while the walk goes on.
      if (nodes[follow].ends) pool.touch(nodes[follow].ends);
      if (nodes[follow].sigl) pool.touch(nodes[follow].sigl);
      if (!nodes[follow].child) {
        if (query) cand(nodes[follow].first);  // an equal name
        leave.equal = true;
        return;
      }
      n = follow;
      d = D;
    }
  }

  // The signals below v differ from x first at position p (inside v's edge
  // or at its start), where they hold y. Those that x is not lower than are
  // known from the characters unless both are digits: such a branch is kept.
  void weigh(std::uint32_t v, std::uint32_t p, unsigned char y) {
    const unsigned char xd = f[p];
    if (!isdig(xd)) {
      if (!isdig(y) && y < xd) cand(nodes[v].first);
    } else if (!isdig(y)) {
      cand(nodes[v].first);
    } else {
      keep(v, p, y, false, nodes[v].first);
    }
  }

  // Keeps a digit branch for place, which reads the label of the branch's
  // earliest signal first: that is fetched while the walk goes on.
  void keep(std::uint32_t v, std::uint32_t p, unsigned char y, bool atstart, std::uint32_t first) {
    __builtin_prefetch(&label[first]);
    if (nbranch == branchcap) {
      branchcap = 2 * branchcap + 16;
      branches.resize(branchcap);
    }
    branches[nbranch++] = {v, p, first, y, atstart};
  }

  // The earliest-listed signal that the new folded name f is not lower than.
  // A branch can give nothing listed before its earliest signal, and once a
  // place is found every branch that starts no earlier is passed over. The
  // digit branches that descend kept are taken from the deepest up (the
  // names that share the most with f are the likeliest answer), after the
  // one that starts earliest.
  std::uint32_t place() {
    // The branch that starts earliest first: it is the likeliest to hold the
    // answer, which then passes over most of the others.
    std::size_t low = nbranch;
    std::uint64_t lowlabel = bestlabel;
    for (std::size_t i = 0; i < nbranch; ++i) {
      const std::uint64_t l = label[branches[i].first];
      if (l < lowlabel) {
        lowlabel = l;
        low = i;
      }
    }
    if (low == nbranch) return best;
    {
      const branchat& b = branches[low];
      digit_branch(b.node, b.pos, b.ch, b.atstart);
    }
    for (std::size_t i = nbranch; i-- > 0;) {
      const branchat& b = branches[i];
      if (i != low && better(b.first)) digit_branch(b.node, b.pos, b.ch, b.atstart);
    }
    return best;
  }

  // The branches 1 to 9 other than xd (a digit 1 to 9 whose run ends at ex)
  // of the node whose digit table is t: the lighter ones whose runs end no
  // later, the heavier ones whose runs end earlier.
  void tabquery(std::uint32_t t, unsigned char xd, std::uint32_t ex) {
    const std::uint32_t y = xd - '0';
    const std::uint32_t m = tabs.rows(t);
    const std::uint32_t* e = tabs.ends(t);
    std::uint32_t i = 0;
    while (i < m && e[i] < ex) ++i;
    if (i && y < 9) cand(tabs.row(t, i - 1)[from_digit(y + 1)]);
    if (i < m && e[i] == ex) ++i;
    if (i && y > 1) cand(tabs.row(t, i - 1)[upto_digit(y - 1)]);
  }

  // Signal id, below the child y (1 to 9) of the node whose table is t, with
  // its digit run ending at r.
  void tabadd(std::uint32_t& t, std::uint32_t y, std::uint32_t r, std::uint32_t id) {
    std::uint32_t m = tabs.rows(t);
    std::uint32_t i = 0;
    while (i < m && tabs.ends(t)[i] < r) ++i;
    if (i == m || tabs.ends(t)[i] != r) {
      if (m == TCLASSES) {
        tabs.release(t);
        t = NOTABLE;
        return;
      }
      // A new row at i: until now it holds what the row before it holds.
      const std::uint32_t g = tabs.alloc(m + 1);
      tabs.nondigit(g) = tabs.nondigit(t);
      for (std::uint32_t k = 0, from = 0; k <= m; ++k) {
        std::uint32_t* to = tabs.row(g, k);
        if (k == i) {
          tabs.ends(g)[k] = r;
          if (i)
            std::copy_n(tabs.row(t, i - 1), TROW, to);
          else
            std::fill_n(to, TROW, 0u);
        } else {
          tabs.ends(g)[k] = tabs.ends(t)[from];
          std::copy_n(tabs.row(t, from++), TROW, to);
        }
      }
      tabs.release(t);
      t = g;
      ++m;
    }
    // Rows further on hold signals at least as early: once a row keeps what
    // it held, so do they.
    const std::uint64_t l = label[id];
    for (; i < m; ++i) {
      std::uint32_t* w = tabs.row(t, i);
      // Earlier than the row's earliest (of 1..8 or 2..9): earlier than all.
      const std::uint32_t lo = w[upto_digit(8)], hi = w[from_digit(2)];
      if ((!lo || label[lo] > l) && (!hi || label[hi] > l)) {
        for (std::uint32_t z = y; z <= 8; ++z) w[upto_digit(z)] = id;
        for (std::uint32_t z = y; z >= 2; --z) w[from_digit(z)] = id;
        continue;
      }
      bool changed = false;
      for (std::uint32_t z = y; z <= 8; ++z) {
        std::uint32_t& a = w[upto_digit(z)];
        if (a && label[a] <= l) break;
        a = id;
        changed = true;
      }
      for (std::uint32_t z = y; z >= 2; --z) {
        std::uint32_t& a = w[from_digit(z)];
        if (a && label[a] <= l) break;
        a = id;
        changed = true;
      }
      if (!changed) break;
    }
  }

  // Gives node n a digit table when it has TMIN children 1 to 9, not all of
  // them leaves then, and their runs have few enough ends.
  void tabmake(std::uint32_t n) {
    const std::uint32_t block = nodes[n].child;
    if (pool.tag(block) || pool.size(block) < TMIN) return;
    std::uint32_t count = 0;
    for (const step& k : pool.entries(block)) count += kidch(k) >= '1' && kidch(k) <= '9';
    if (count < TMIN) return;
    // Leaves are weighed one by one cheaply: a table pays where branches
    // hold many names. A node whose children are all leaves when it has
    // enough of them gets none.
    bool inner = false;
    for (const step& k : pool.entries(block))
      inner = inner || (kidch(k) >= '1' && kidch(k) <= '9' && nodes[kidnode(k)].child);
    if (!inner) {
      pool.settag(block, NOTABLE);
      return;
    }
    const std::uint32_t d = nodes[n].depth;
    struct run {
      std::span<const step> steps;
      step one;
    } runs[10];
    bool has[10] = {};
    std::uint32_t ends[TCLASSES];
    std::uint32_t m = 0;
    for (const step& k : pool.entries(block)) {
      const unsigned char ch = kidch(k);
      if (ch < '1' || ch > '9') continue;
      const std::uint32_t c = kidnode(k);
      const std::uint32_t y = ch - '0';
      const std::uint32_t e = run_end(c, d);
      run& u = runs[y];
      if (e < nodes[c].depth) {
        u.one = step{e, nodes[c].first};
        u.steps = std::span<const step>(&u.one, 1);
      } else if (nodes[c].ends) {
        u.steps = pool.entries(nodes[c].ends);
      } else {
        u.one = step{nodes[c].fkey, nodes[c].first};
        u.steps = std::span<const step>(&u.one, 1);
      }
      has[y] = true;
    }
    for (std::uint32_t y = 1; y <= 9; ++y) {
      if (!has[y]) continue;
      for (const step& p : runs[y].steps) {
        if (std::find(ends, ends + m, p.key) != ends + m) continue;
        if (m == TCLASSES) {
          pool.settag(block, NOTABLE);
          return;
        }
        ends[m++] = p.key;
      }
    }
    for (std::uint32_t i = 1; i < m; ++i)  // a few ends: insertion sort
      for (std::uint32_t j = i; j > 0 && ends[j - 1] > ends[j]; --j)
        std::swap(ends[j - 1], ends[j]);
    const std::uint32_t t = tabs.alloc(m);
    tabs.nondigit(t) = 0;
    for (const step& k : pool.entries(block))
      if (!isdig(kidch(k)) && (!tabs.nondigit(t) || earlier(kidfirst(k), tabs.nondigit(t))))
        tabs.nondigit(t) = kidfirst(k);
    for (std::uint32_t i = 0; i < m; ++i) {
      std::uint32_t at[10] = {};  // by child: its earliest signal whose run ends by ends[i]
      for (std::uint32_t y = 1; y <= 9; ++y)
        if (has[y])
          for (const step& p : runs[y].steps)
            if (p.key <= ends[i]) at[y] = p.id;
      std::uint32_t* w = tabs.row(t, i);
      tabs.ends(t)[i] = ends[i];
      auto least = [this](std::uint32_t a, std::uint32_t b) {
        return !a ? b : !b ? a : earlier(b, a) ? b : a;
      };
      std::uint32_t low = 0;
      for (std::uint32_t y = 1; y <= 8; ++y) w[upto_digit(y)] = low = least(low, at[y]);
      std::uint32_t high = 0;
      for (std::uint32_t y = 9; y >= 2; --y) w[from_digit(y)] = high = least(high, at[y]);
    }
    pool.settag(block, t);
  }

  // Hangs node k under n, in the order of the first characters.
  void hang(std::uint32_t n, std::uint32_t k) {
    nodes[n].child = pool.add_child(nodes[n].child, kidstep(k, nodes[k].ch, nodes[k].first));
  }
  // Node v's entry in the children block of its parent p follows a change of
  // v's first character or earliest signal. (A new leaf is synced by settle;
  // a node hung under a new node meets no table.)
  void sync(std::uint32_t p, std::uint32_t v) {
    pool.child(nodes[p].child, v) = kidstep(v, nodes[v].ch, nodes[v].first);
    nondigit(nodes[p].child, v);
  }
  // The earliest signal below the non-digit children in the digit table of
  // a children block follows child k's.
  void nondigit(std::uint32_t block, std::uint32_t k) {
    const std::uint32_t t = pool.tag(block);
    if (!t || t == NOTABLE || isdig(nodes[k].ch)) return;
    std::uint32_t& a = tabs.nondigit(t);
    if (!a || earlier(nodes[k].first, a)) a = nodes[k].first;
  }

  // A leaf for the new name whose edge starts at position d.
  std::uint32_t add_leaf(std::uint32_t n, std::uint32_t d, std::uint32_t id) {
    tnode t;
    t.depth = static_cast<std::uint32_t>(f.size());
    t.first = id;
    t.ch = f[d];
    t.erun = isdig(f[d]) ? runend[d] : d;
    if (f[d] == '0') {
      t.zeros = static_cast<std::uint16_t>(std::min<std::uint32_t>(nonzero[d] - d, ZCAP));
      t.after0 = f[nonzero[d]];
    }
    const std::uint32_t k = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(t);
    hang(n, k);
    return k;
  }

  // Splits the edge of c (a child of n) at position q: the new node above c
  // stands for the prefix of length q. Its staircases hold c's signals; the
  // new name is added by settle.
  std::uint32_t split(std::uint32_t n, std::uint32_t c, std::uint32_t q) {
    tnode s;
    s.depth = q;
    s.first = nodes[c].first;
    s.ch = nodes[c].ch;
    s.erun = std::min(nodes[c].erun, q);
    const std::uint32_t k = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(s);
    nodes[c].ch = at(c, q);
    pool.child(nodes[n].child, c) = kidstep(k, s.ch, s.first);
    hang(k, c);
    tnode& lower = nodes[c];
    nodes[k].zeros =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(lower.zeros, q - nodes[n].depth));
    nodes[k].after0 = lower.after0;
    std::uint32_t zq = 0;
    while (zq < ZCAP && q + zq < lower.depth && at(c, q + zq) == '0') ++zq;
    lower.zeros = static_cast<std::uint16_t>(zq);
    lower.after0 = q + zq < lower.depth ? at(c, q + zq) : 0;
    if (lower.erun <= q) {
      // The run from the old edge start does not reach q: find the one there.
      lower.erun = q;
      lower.erun = run_end(c, q);
    }
    const unsigned char last = f[q - 1];
    if (!isdig(last)) return k;
    // The run through q - 1 of c's signals: it ends inside c's edge, or goes
    // on through c (whose staircases then hold it).
    const std::uint32_t e = lower.erun;
    const bool through = e == lower.depth;
    const std::uint32_t fkey = through ? lower.fkey : e;
    const std::uint32_t ends = through && lower.ends ? pool.copy(lower.ends, 0) : 0;
    nodes[k].ends = ends;
    nodes[k].fkey = fkey;
    if (last != '0') return k;
    std::uint32_t z = q;
    while (z < e && at(c, z) == '0') ++z;
    std::uint32_t zs;
    if (!through)
      zs = pool.single(e - z, nodes[c].first);
    else if (z < e)
      zs = nodes[c].ends ? pool.copy(nodes[c].ends, z)
                         : pool.single(nodes[c].fkey - z, nodes[c].first);
    else
      zs = pool.copy(nodes[c].sigl, 0);
    nodes[k].sigl = zs;
    return k;
  }

  // Enters signal id (its folded name in f) into the tree where descend left it.
  void enter(std::uint32_t id) {
    if (leave.split) {
      const std::uint32_t s = split(leave.parent, leave.split, leave.pos);
      path.push_back(s);
      path.push_back(add_leaf(s, leave.pos, id));
      settle(id);
    } else if (!leave.equal) {
      path.push_back(add_leaf(leave.parent, leave.pos, id));
      settle(id);
      if (f[leave.pos] >= '1' && f[leave.pos] <= '9') tabmake(leave.parent);
    } else {
      settle(id);
    }
  }

  // Records signal id at the nodes of its path, from the deepest up. Once a
  // node's earliest signal is earlier, so is every one above it; once a run
  // finds an earlier signal with an end as near, so does every node above it
  // in that run (and likewise for a stretch of zeros).
  void settle(std::uint32_t id) {
    auto before = [this](std::uint32_t a, std::uint32_t b) { return earlier(a, b); };
    bool firsts = true;
    std::uint32_t ends_done = 0;  // run end (+1) already covered
    std::uint32_t sigl_done = 0;  // first non-zero (+1) of a zero stretch already covered
    for (std::size_t i = path.size(); i-- > 0;) {
      tnode& v = nodes[path[i]];
      const std::uint32_t was = v.first;
      const bool now_first = firsts && (was == id || earlier(id, was));
      if (now_first) {
        v.first = id;
        sync(i ? path[i - 1] : 0, path[i]);
      } else {
        firsts = false;
      }
      if (!v.child) continue;
      const std::uint32_t p = v.depth - 1;
      const unsigned char c = f[p];
      if (!isdig(c)) {
        ends_done = sigl_done = 0;
        continue;
      }
      const std::uint32_t key = runend[p];
      if (ends_done != key + 1) {
        bool covered;
        if (v.ends) {
          covered = pool.add(v.ends, key, id, before);
          if (pool.size(v.ends) == 1) v.ends = pool.drop(v.ends);
        } else if (now_first) {
          covered = false;
          if (key > v.fkey) v.ends = pool.pair(v.fkey, was, key, id);
        } else {
          covered = key >= v.fkey;
          if (!covered) v.ends = pool.pair(key, id, v.fkey, was);
        }
        ends_done = covered ? key + 1 : 0;
      }
      if (now_first) v.fkey = key;
      if (c != '0') {
        sigl_done = 0;
        continue;
      }
      if (sigl_done != nonzero[p] + 1) {
        sigl_done =
            pool.add(nodes[path[i]].sigl, runend[p] - nonzero[p], id, before) ? nonzero[p] + 1 : 0;
      }
    }
    if (!nodes[0].first || earlier(id, nodes[0].first)) nodes[0].first = id;
    // The digit tables that descend met on the way.
    for (const std::uint32_t up : tabbed) {
      const std::uint32_t d = nodes[up].depth;
      const std::uint32_t block = nodes[up].child;
      std::uint32_t t = pool.tag(block);
      tabadd(t, f[d] - '0', runend[d], id);
      pool.settag(block, t);
    }
  }

  void fold(const char* name) {
    const std::size_t L = std::strlen(name);
    f.resize(L + 1);
    runend.resize(L + 1);
    nonzero.resize(L + 1);
    for (std::size_t i = 0; i <= L; ++i) f[i] = fold_weight[static_cast<unsigned char>(name[i])];
    std::uint32_t end = static_cast<std::uint32_t>(L);
    std::uint32_t nz = end;
    for (std::size_t i = L + 1; i-- > 0;) {
      const std::uint32_t here = static_cast<std::uint32_t>(i);
      if (!isdig(f[i])) {
        end = nz = here;
        runend[i] = nonzero[i] = here;
        continue;
      }
      if (f[i] != '0') nz = here;
      runend[i] = end;
      nonzero[i] = nz;
    }
  }

  // Listed signals that the tree does not hold yet: those that went to the
  // head of the list, and those taken over from a list built elsewhere.
  std::vector<std::uint32_t> pending;

  // Enters the pending signals: a query needs every listed name.
  void catch_up() {
    for (const std::uint32_t id : pending) {
      fold(reinterpret_cast<const char*>(nameof(id)));
      descend(false);
      enter(id);
    }
    pending.clear();
  }

  // Signals and nodes (at most two a signal) must stay numbered in the bits
  // a child's entry has for them: a network of over 2^27 signals is refused
  // as memory the run cannot have.
  void roomcheck() const {
    if (2 * of.size() + 2 >= KIDMASK) throw std::bad_alloc();
  }

  // Links signal s before id b (0 = at the end) in the list and the sig chain.
  std::uint32_t linksig(sig** headp, sig* s, std::uint32_t b) {
    const std::uint32_t id = link(headp, s, b);
    return id;
  }
};

sigorder* sigorder_make() { return new sigorder; }

template <class T>
static std::size_t held(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

std::size_t sigorder_bytes(const sigorder* o) {
  return sizeof(sigorder) + held(o->of) + held(o->label) + held(o->prev) + held(o->next) +
         held(o->nodes) + o->pool.bytes() + o->tabs.bytes() + held(o->f) + held(o->runend) +
         held(o->nonzero) + held(o->path) + held(o->tabbed) + held(o->branches) + held(o->pending);
}

void sigorder_free(sigorder* o) { delete o; }

void sigorder_unchained(sigorder* o) { o->chained = false; }

void sigorder_reserve(sigorder* o, std::size_t n) {
  o->of.reserve(n + 1);
  o->label.reserve(n + 1);
  o->prev.reserve(n + 1);
  o->next.reserve(n + 1);
  // A tree of n leaves has fewer than n inner nodes. Pages of the room not
  // yet used are not touched, so reserving for the most costs no memory and
  // spares the copies of growing.
  o->nodes.reserve(2 * n + 1);
  o->pool.reserve(2 * n + 2);
  // Tables stand at few nodes: two words a signal is ample for names like
  // the usual numbered ones (more grows the room as usual).
  o->tabs.reserve(2 * n + 2);
}

sig* sigorder_chain(sigorder* o, std::vector<sig*>* order) {
  // Only the list is left to read: the tree's memory goes first.
  std::vector<tnode>().swap(o->nodes);
  o->pool = blockpool();
  o->tabs = digittables();
  std::vector<std::uint64_t>().swap(o->label);
  std::vector<std::uint32_t>().swap(o->prev);
  return o->chain_ids(order);
}

void sigorder_adopt(sigorder* o, sig* s) {
  o->roomcheck();
  const std::uint32_t id = o->takeover(s);
  if (s->name) o->pending.push_back(id);
}

void sigorder_insert(sigorder* o, sig** head, sig* s) {
  o->roomcheck();
  if (!s->name) {
    // fstrcmp puts a missing name below every name: it goes to the end.
    o->linksig(head, s, 0);
    return;
  }
  // The walk stops at the head when the name is not lower than the head's;
  // the tree only learns of such a signal when a name needs it.
  if (!o->head || fstrcmp(s->name, reinterpret_cast<const char*>(o->nameof(o->head))) >= 0) {
    o->pending.push_back(o->linksig(head, s, o->head));
    return;
  }
  o->catch_up();
  o->fold(s->name);
  o->descend(true);
  std::uint32_t id = o->linksig(head, s, o->place());
  o->enter(id);
}

}  // namespace torvask
