// Exact fast placement of CFG commands.
//
// The walk puts a new command x before the earliest-listed command e with
// fstrcmp(e, x) > 0, that is with x lower than e. fstrcmp decides at the
// first position d where the case-folded texts differ, so a trie over the
// folded texts splits the listed commands, along x's path, into pieces whose
// relation to x is known from the characters at d alone:
//   - x ends at d: every command below extends x and is greater;
//   - x's character is not a digit: a non-digit branch is greater when its
//     character weighs more, a digit branch always is;
//   - x's character is a digit: a non-digit branch is lower; digit branches
//     compare the digit runs from d by value (leading zeros skipped, the
//     longer significant run is greater, equal lengths by digits), and equal
//     values fall back to the characters at d.
// Every node keeps the earliest-listed command below it; a digit node also
// keeps a staircase of (r, command): the earliest-listed command below it
// whose digit run goes on for at least r more digits, which answers the run
// comparisons. A text has nodes of its own only as far as another text
// shares its characters: below that, one leaf stands for the rest of it and
// is compared with x directly, so long texts cost little memory.
// "Earliest-listed" is read from order labels on the list (64-bit labels,
// spread out locally when two neighbours leave no room), so the list is
// never walked.
#include "reader/cfgorder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/orderlist.h"
#include "support/context.h"
#include "support/fold.h"
#include "support/xstr.h"

namespace torvask {

namespace {

inline bool isdig(unsigned char c) { return c >= '0' && c <= '9'; }

struct tnode {
  std::uint32_t child = 0;    // first child; children sorted by ch
  std::uint32_t sibling = 0;  // next child of the same parent
  std::uint32_t first = 0;    // earliest-listed command at or below (0 none)
  std::uint32_t stair = 0;    // digit nodes: staircase number + 1 (0 none)
  unsigned char ch = 0;
  bool leaf = false;  // stands for the whole rest of one text (of every command equal to it)
};

// A staircase point: `id` is the earliest-listed command below the node whose
// run goes on for at least r more digits. Points rise in r and in list order.
struct step {
  std::uint32_t r;
  std::uint32_t id;
};

}  // namespace

// The list, by command id, comes from orderlist.
struct cfgorder : orderlist<cfg> {
  std::vector<tnode> nodes{tnode{}};  // node 0 is the root
  std::vector<std::vector<step>> stairs;

  // Per insertion: the folded text, the end of the digit run at each
  // position, and the trie path.
  std::vector<unsigned char> f;
  std::vector<std::uint32_t> runend;
  std::vector<std::uint32_t> path;
  const char* xtext = nullptr;  // the raw text of x
  std::uint32_t best = 0;
  // The text of a leaf being expanded.
  std::vector<unsigned char> tf;
  std::vector<std::uint32_t> trun;
  std::vector<std::uint32_t> tway;

  void cand(std::uint32_t id) {
    if (id && (!best || earlier(id, best))) best = id;
  }
  bool useless(std::uint32_t node) const { return best && !earlier(nodes[node].first, best); }

  // Leaf c against x: one comparison answers for every command of the leaf.
  void direct(std::uint32_t c) {
    if (useless(c)) return;
    if (fstrcmp(of[nodes[c].first]->text, xtext) > 0) cand(nodes[c].first);
  }

  // The earliest command below inner digit node m whose run goes on for at
  // least k more digits.
  void atleast(std::uint32_t m, long k) {
    if (k <= 0) {
      cand(nodes[m].first);
      return;
    }
    if (!nodes[m].stair) return;
    const std::vector<step>& st = stairs[nodes[m].stair - 1];
    auto at = std::lower_bound(st.begin(), st.end(), static_cast<std::uint64_t>(k),
                               [](const step& p, std::uint64_t r) { return p.r < r; });
    if (at != st.end()) cand(at->id);
  }

  // Inner digit node m holds the first digit of the significant run s[0..len):
  // the commands below m whose run value is above that of s, or equal to it
  // when `equal` is set.
  void walk(std::uint32_t m, const unsigned char* s, long len, bool equal) {
    atleast(m, len);  // a longer significant run is greater
    for (long k = 1;; ++k) {
      if (k == len) {
        if (equal) cand(nodes[m].first);
        return;
      }
      std::uint32_t follow = 0;
      for (std::uint32_t c = nodes[m].child; c; c = nodes[c].sibling) {
        unsigned char ch = nodes[c].ch;
        if (!isdig(ch)) continue;
        if (ch == s[k]) {
          follow = c;
        } else if (ch > s[k] && !useless(c)) {
          if (nodes[c].leaf)
            direct(c);
          else
            atleast(c, len - k - 1);
        }
      }
      if (!follow) return;
      if (nodes[follow].leaf) {
        direct(follow);
        return;
      }
      m = follow;
    }
  }

  // A significant run (no leading zero) s[0..len) against the inner digit
  // node c whose first digit ch is not a zero.
  void against(std::uint32_t c, unsigned char ch, const unsigned char* s, long len, bool equal) {
    if (ch > s[0])
      atleast(c, len - 1);
    else if (ch < s[0])
      atleast(c, len);
    else
      walk(c, s, len, equal);
  }

  // The commands of the inner digit node c (first digit ch) that are greater
  // than x, whose digit at d differs from ch.
  void digitbranch(std::uint32_t c, unsigned char ch, long d) {
    const long end = runend[static_cast<std::size_t>(d)];
    const unsigned char xd = f[static_cast<std::size_t>(d)];
    if (ch != '0' && xd != '0') {
      // Different first digits: equal lengths are decided by them.
      atleast(c, ch > xd ? end - d - 1 : end - d);
    } else if (xd == '0') {
      // x's run has leading zeros, the branch's has not: an equal value is
      // decided by '0' against ch, so x is lower.
      long z = d;
      while (z < end && f[static_cast<std::size_t>(z)] == '0') ++z;
      if (z == end)
        cand(nodes[c].first);  // x's run is zero, every value here is above it
      else
        against(c, ch, &f[static_cast<std::size_t>(z)], end - z, true);
    } else {
      // The branch's runs have leading zeros: follow them to their first
      // significant digit; an equal value is decided by xd against '0', so
      // x is greater. Runs of zeros only are lower.
      const unsigned char* s = &f[static_cast<std::size_t>(d)];
      const long len = end - d;
      for (std::uint32_t zc = c; zc;) {
        std::uint32_t zero = 0;
        for (std::uint32_t k = nodes[zc].child; k; k = nodes[k].sibling) {
          unsigned char kch = nodes[k].ch;
          if (!isdig(kch)) continue;
          if (kch == '0')
            zero = k;
          else if (nodes[k].leaf)
            direct(k);
          else if (!useless(k))
            against(k, kch, s, len, false);
        }
        if (zero && nodes[zero].leaf) {
          direct(zero);
          break;
        }
        zc = zero;
      }
    }
  }

  // The earliest-listed command that the folded text f is lower than (0 none).
  std::uint32_t place() {
    best = 0;
    const long L = static_cast<long>(f.size());
    std::uint32_t n = 0;
    for (long d = 0;; ++d) {
      if (d == L) {
        // Every command below extends x; those ending here equal it.
        for (std::uint32_t c = nodes[n].child; c; c = nodes[c].sibling) cand(nodes[c].first);
        break;
      }
      const unsigned char xd = f[static_cast<std::size_t>(d)];
      const bool xdig = isdig(xd);
      std::uint32_t follow = 0;
      for (std::uint32_t c = nodes[n].child; c; c = nodes[c].sibling) {
        const unsigned char ch = nodes[c].ch;
        if (ch == xd) {
          follow = c;
          continue;
        }
        if (useless(c)) continue;
        const bool cdig = isdig(ch);
        if (!xdig) {
          if (cdig || ch > xd) cand(nodes[c].first);
        } else if (cdig) {
          if (nodes[c].leaf)
            direct(c);
          else
            digitbranch(c, ch, d);
        }
      }
      if (!follow) break;
      if (nodes[follow].leaf) {
        direct(follow);
        break;
      }
      n = follow;
    }
    return best;
  }

  // Finds the child of n for ch (0 none); *before is the child it would follow.
  std::uint32_t find_child(std::uint32_t n, unsigned char ch, std::uint32_t* before) const {
    *before = 0;
    std::uint32_t c = nodes[n].child;
    for (; c && nodes[c].ch < ch; c = nodes[c].sibling) *before = c;
    return c && nodes[c].ch == ch ? c : 0;
  }

  std::uint32_t add_child(std::uint32_t n, unsigned char ch, bool leaf, std::uint32_t first) {
    std::uint32_t before = 0;
    find_child(n, ch, &before);
    const std::uint32_t k = static_cast<std::uint32_t>(nodes.size());
    tnode t;
    t.ch = ch;
    t.leaf = leaf;
    t.first = first;
    t.sibling = before ? nodes[before].sibling : nodes[n].child;
    nodes.push_back(t);
    if (before)
      nodes[before].sibling = k;
    else
      nodes[n].child = k;
    return k;
  }

  // Adds command id with r more run digits to the staircase of digit node m;
  // true when an earlier command with at least as long a run is there already
  // (it then stands for the new one at every node above m in the same run).
  bool climb(std::uint32_t m, std::uint32_t r, std::uint32_t id) {
    if (!nodes[m].stair) {
      stairs.emplace_back();
      nodes[m].stair = static_cast<std::uint32_t>(stairs.size());
    }
    std::vector<step>& st = stairs[nodes[m].stair - 1];
    auto pos = std::lower_bound(st.begin(), st.end(), r,
                                [](const step& p, std::uint32_t v) { return p.r < v; });
    if (pos != st.end() && earlier(pos->id, id)) return true;
    auto from = pos;
    while (from != st.begin() && earlier(id, (from - 1)->id)) --from;
    if (pos != st.end() && pos->r == r) {
      pos->id = id;
      st.erase(from, pos);
    } else if (from != pos) {
      *from = step{r, id};
      st.erase(from + 1, pos);
    } else {
      st.insert(pos, step{r, id});
    }
    return false;
  }

  // Enters command id along nodes way[0..], where way[i] holds the folded
  // character text[i] of its text (runs: the ends of its digit runs). From
  // the deepest node up: once a node's first command is earlier, so is every
  // first above it; once a run finds an earlier, longer command, so does
  // every node above it in that run. Leaves keep no staircase.
  void settle(const std::vector<std::uint32_t>& way, const std::vector<unsigned char>& text,
              const std::vector<std::uint32_t>& runs, std::uint32_t id) {
    bool firsts = true;
    bool covered = false;
    for (std::size_t i = way.size(); i-- > 0;) {
      tnode& n = nodes[way[i]];
      if (firsts && (!n.first || earlier(id, n.first)))
        n.first = id;
      else
        firsts = false;
      if (!isdig(text[i])) {
        covered = false;
        continue;
      }
      if (!covered && !n.leaf)
        covered = climb(way[i], runs[i] - static_cast<std::uint32_t>(i + 1), id);
    }
  }

  // Leaf c (holding text position d) becomes an inner node: its text is
  // carried down as far as it goes along with f, and ends in a new leaf.
  void expand(std::uint32_t c, std::size_t d) {
    const std::uint32_t tid = nodes[c].first;
    foldruns(of[tid]->text, tf, trun);
    nodes[c].leaf = false;
    tway.assign(d, 0);  // positions above d are already entered
    tway.push_back(c);
    std::uint32_t m = c;
    std::size_t p = d + 1;
    for (; p < tf.size() && p < f.size() && tf[p] == f[p]; ++p) {
      m = add_child(m, tf[p], false, tid);
      tway.push_back(m);
    }
    if (p < tf.size()) add_child(m, tf[p], true, tid);
    // Only the new inner nodes need the staircase entries of the text.
    bool covered = false;
    for (std::size_t i = tway.size(); i-- > d;) {
      if (!isdig(tf[i])) {
        covered = false;
        continue;
      }
      if (!covered) covered = climb(tway[i], trun[i] - static_cast<std::uint32_t>(i + 1), tid);
    }
  }

  // True when the text of leaf c equals f from position `from` on (folded).
  bool sametext(std::uint32_t c, std::size_t from) const {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(of[nodes[c].first]->text);
    std::size_t i = from;
    for (; i < f.size(); ++i)
      if (!t[i] || fold_weight[t[i]] != f[i]) return false;
    return t[i] == 0;
  }

  void enter(std::uint32_t id) {
    const std::size_t L = f.size();
    path.clear();
    std::uint32_t n = 0;
    for (std::size_t d = 0; d < L; ++d) {
      std::uint32_t before = 0;
      std::uint32_t c = find_child(n, f[d], &before);
      if (!c) {
        path.push_back(add_child(n, f[d], true, 0));
        break;
      }
      if (nodes[c].leaf) {
        if (sametext(c, d + 1)) {
          path.push_back(c);
          break;
        }
        expand(c, d);
      }
      path.push_back(c);
      n = c;
    }
    // The root holds no character: it only keeps the earliest command.
    settle(path, f, runend, id);
    if (!nodes[0].first || earlier(id, nodes[0].first)) nodes[0].first = id;
  }
};

cfgorder* cfgorder_make() { return new cfgorder; }

void cfgorder_free(cfgorder* o) { delete o; }

// A command without text compares lower than every command, and none is lower
// than it: it goes to the end and is never looked for in the trie.
void cfgorder_adopt(cfgorder* o, cfg* c) {
  const std::uint32_t id = o->takeover(c);
  if (!c->text) return;
  foldruns(c->text, o->f, o->runend);
  o->enter(id);
}

void cfgorder_insert(cfgorder* o, cfg** head, cfg* c) {
  if (!c->text) {
    o->link(head, c, 0);
    return;
  }
  foldruns(c->text, o->f, o->runend);
  o->xtext = c->text;
  const std::uint32_t before = o->place();
  o->enter(o->link(head, c, before));
}

void cfg_insert_walk(cfg** head, cfg* c) {
  cfg** at = head;
  while (*at && fstrcmp((*at)->text, c->text) <= 0) at = &(*at)->next;
  c->next = *at;
  *at = c;
}

namespace {

// The order of the symbol whose group is being read.
struct cfgorderstate {
  static constexpr stateslot slot = stateslot::cfgorder;
  cfgorder* order = nullptr;  // built once the list is long enough to need it
  sym* owner = nullptr;
  cfg* head = nullptr;    // the owner's list head after the last insertion
  std::size_t count = 0;  // commands in the owner's list

  cfgorderstate() = default;
  cfgorderstate(const cfgorderstate&) = delete;
  cfgorderstate& operator=(const cfgorderstate&) = delete;
  ~cfgorderstate() { cfgorder_free(order); }

  void release() {
    cfgorder_free(order);
    order = nullptr;
    owner = nullptr;
    head = nullptr;
    count = 0;
  }
};

// Below this many commands the walk itself is cheaper than any structure.
constexpr std::size_t WALK_LIMIT = 32;

}  // namespace

void cfg_insert(sym* s, cfg* c) {
  cfgorderstate& st = state<cfgorderstate>();
  if (st.owner != s || st.head != s->rare().cfgs) {
    st.release();
    st.owner = s;
    for (cfg* k = s->rare().cfgs; k; k = k->next) ++st.count;
  }
  if (!st.order && st.count >= WALK_LIMIT) {
    st.order = cfgorder_make();
    for (cfg* k = s->rare().cfgs; k; k = k->next) cfgorder_adopt(st.order, k);
  }
  if (st.order)
    cfgorder_insert(st.order, &s->setrare().cfgs, c);
  else
    cfg_insert_walk(&s->setrare().cfgs, c);
  ++st.count;
  st.head = s->rare().cfgs;
}

void cfg_release() { state<cfgorderstate>().release(); }

}  // namespace torvask
