// Pieces shared by the netlist writers: names with prefixes, LOC lists,
// parameter fields and the break and disk checks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/netlist.h"
#include "output/outbuf.h"
#include "support/diag.h"
#include "support/xstr.h"

namespace torvask {

struct options;
struct zebloc;
struct dsparm;
struct reportdata;

// What the writer gathers for the report while writeqel writes the whole
// tree, so that the report needs no walks of its own: the data to fill, and
// where the bound signals of the network being written go (the report lists
// those of the top network and of the networks right below it only).
// writeqel hands one down to the writers; a writer called on its own is
// given none and gathers nothing.
struct wrgather {
  reportdata* data;
  std::vector<const sig*>* boundsink = nullptr;  // null below the second level
  std::vector<const sig*> below;                 // second level, in walk order
};

// The prefix texts of the networks on the writer's way down the tree, kept in
// one growing string: entering a network appends its instance name and "/",
// going back up cuts the string. The text of every network on the way is then
// a leading part of that string, found in constant time.
class prefixpath {
 public:
  // Makes `node` the innermost level: one segment added for a child of the
  // innermost level, a cut for a level already on the way, otherwise the way
  // is built anew from the top (null: the empty way).
  void enter(const prefixnode* node);
  // The full text of `node`. A node off the way is built by walking up; that
  // text stays valid only until the next such call.
  std::string_view text(const prefixnode* node);
  // The innermost level's text, with its terminator.
  const char* innermost(const prefixnode* node) const {
    return !nodes_.empty() && nodes_.back() == node ? path_.c_str() : nullptr;
  }

 private:
  bool onway(const prefixnode* node) const {
    return node->depth < nodes_.size() && nodes_[node->depth] == node;
  }
  std::string path_;
  std::vector<const prefixnode*> nodes_;  // nodes_[d]: the level of depth d
  std::string offway_;
};

// Run state: only during a writer call, the way of that call (pathscope puts
// the one before it back however the call ends); the texts prefixtext and
// netprefix hand back outside a call live until the next such lookup.

// Gives the writer the way down to `net` for the length of one writer call. A
// writer called from the tree walk moves the walk's way (in constant time for
// a child or an ancestor of the last network); one called on its own gets a
// way of its own.
class pathscope {
 public:
  explicit pathscope(const network* net);
  ~pathscope();
  pathscope(const pathscope&) = delete;
  pathscope& operator=(const pathscope&) = delete;
  // What prefixtext gives while this scope lasts, without looking the way up.
  std::string_view text(const prefixnode* p) { return p ? (*cur_)->text(p) : std::string_view{}; }
  // The way itself.
  prefixpath& path() { return **cur_; }

 private:
  prefixpath own_;
  prefixpath** cur_;  // the run's way of the writer call in progress
  prefixpath* saved_;
};

// The full text of a prefix node ("" for null).
std::string_view prefixtext(const prefixnode* p);
// The network's own prefix text, terminated ("" without a network or node).
const char* netprefix(const network* net);

// Prefix text then the name; one leading '/' of the name is dropped when the
// prefix text is not empty.
void putname(outbuf* fp, std::string_view prefix, const char* name);
// The part of `name` written after a non-empty prefix: a name's own leading
// "/" is dropped there, since the prefix ends in one.
inline const char* afterprefix(std::string_view prefix, const char* name) {
  name = nz(name);
  return !prefix.empty() && *name == '/' ? name + 1 : name;
}
// The type a symbol is written with: the type as written for a non-primitive
// symbol, the library's name otherwise.
const char* symtypename(const sym* s);
// A signal's written name: a bound signal stands for the signal it is bound to;
// a signal without a prefix node takes `fallback`.
void putsigname(outbuf* fp, const sig* s, const char* fallback);
// The prefix node of the network being written, with its text: most names a
// network writes are of its own records, which then need no lookup; the
// others are found on the way of the writer call, when it is at hand.
struct ownprefix {
  const prefixnode* node;  // null: no shortcut
  std::string_view text;
  prefixpath* way = nullptr;  // null: the way of the call in progress
  std::string_view of(const prefixnode* p) const {
    if (p == node && node) return text;
    if (!p) return {};
    return way ? way->text(p) : prefixtext(p);
  }
};
// The same name, with the network's own prefix text at hand.
void putsigname(outbuf* fp, const sig* s, const char* fallback, const ownprefix& own);
// The parsed LOC entries: ", LOC=a;LOC<>b" ("<>" for prohibiting entries).
void putloclist(outbuf* fp, const zebloc* z);
// `label` then "%.2f" of v (and "ns" when asked), unless v is unset (-1.0).
void putsettiming(outbuf* fp, const char* label, float v, bool ns);
inline void puttiming(outbuf* fp, const char* label, float v, bool ns = false) {
  if (v != -1.0f) putsettiming(fp, label, v, ns);
}
// `label` then the text, when the text is set.
inline void puttext(outbuf* fp, const char* label, const char* text) {
  if (text) {
    fp->put(label);
    fp->putstr(text);
  }
}
// Each unnamed parameter as ",=%s".
void putparms(outbuf* fp, const strnode* parms);
// The part of a PIN line after the signal name: delay field, INV, the flag
// letters in `flags` (already selected), DS-/DE- parameters, unnamed
// parameters, the line end.
void putpintail(outbuf* fp, double dlymin, double dlymax, bool inv, const char* flags,
                const dsparm* ds, const strnode* parms);
// "SETUP, ..." lines.
struct setup;
void putsetups(outbuf* fp, const setup* s);

// The break poll of the writer: hands on what is buffered, then stops.
inline void wrbreak(outbuf* fp) {
  if (breakflg) {
    fp->drain();
    breakprog();
  }
}
// The disk check: a stream error ends the run with ERROR 250.
void diskcheck(outbuf* fp);

// What a writer that makes a piece of the netlist in memory, on a thread of
// its own, leaves to the calling thread, which does it when the piece's text
// reaches the output: the disk checks and the warnings, each at the offset
// of the text where it falls, and where a break poll stopped the piece.
// A warning may itself bring the break (its output reaches a stream that
// stops the run), so the first poll after a warning is left to the calling
// thread too.
struct wrlog {
  struct mark {
    std::size_t at;
    const sym* warn;    // Warning 291 for this symbol; null: a disk check or a poll
    bool poll = false;  // the first break poll after a warning
  };
  static constexpr std::size_t nobreak = SIZE_MAX;
  std::vector<mark> marks;
  std::size_t brokenat = nobreak;
  bool warned = false;  // a warning waits for the poll after it
  void clear() {
    marks.clear();
    brokenat = nobreak;
    warned = false;
  }
};

// The break poll, for a writer with or without a log: false when a piece
// must stop here.
inline bool wrpoll(outbuf* fp, wrlog* log) {
  if (log && log->warned) {
    log->marks.push_back({fp->pending(), nullptr, true});
    log->warned = false;
  }
  if (!breakflg) return true;
  if (!log)
    wrbreak(fp);  // does not come back
  else
    log->brokenat = fp->pending();
  return false;
}
// Warning 291: the symbol's place in the hierarchy is not known. What is
// buffered for standard output goes first.
void warnnohierid(outbuf* fp, const sym* s);
inline void wrwarn(outbuf* fp, const sym* s, wrlog* log) {
  if (log) {
    log->marks.push_back({fp->pending(), s});
    log->warned = true;
  } else
    warnnohierid(fp, s);
}
// The disk check, at once or left in the log.
inline void wrcheck(outbuf* fp, wrlog* log) {
  if (log)
    log->marks.push_back({fp->pending(), nullptr});
  else
    diskcheck(fp);
}

// The writers of the parts of one network, for the network's own way down
// the tree: `netpfx` is the network's prefix text (terminated) and `own` finds
// the others. With a log they leave what is not formatting to it and touch no
// run state; without one they act at once.
//
// The symbols from `first` on, at most `n` of them; false when a break poll
// stopped it (with a log).
bool putsyms(outbuf* fp, const options* opts, network* net, sym* first, std::size_t n,
             const char* netpfx, const ownprefix& own, wrgather* gather, wrlog* log);
// The signals from `first` on, at most `n` of them, the bound ones into
// `bound` (when not null) and one counted for every other.
bool putsigs(outbuf* fp, sig* first, std::size_t n, const char* netpfx, const ownprefix& own,
             std::vector<const sig*>* bound, int* count, wrlog* log);
void putpwr(outbuf* fp, network* net, const char* netpfx, const ownprefix& own);

}  // namespace torvask
