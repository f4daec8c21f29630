#include "output/writepar.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "netlist/sigindex.h"
#include "output/netwrite.h"
#include "output/outbuf.h"
#include "output/report.h"
#include "output/writeutil.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/workers.h"

namespace torvask {

namespace {

// One part of the walk of writenet, for one network.
enum class stepkind : unsigned char {
  progs,     // PROG and USER records, each followed by a disk check
  syms,      // a run of symbols
  symsdone,  // the disk check after the symbols
  sigs,      // a run of signals; the first of a network begins with its break poll
  sigsdone,  // the disk check after the signals, the PWR records, a disk check
};

// Where the bound signals of a network go: the report lists those of the top
// network and of the networks right below it.
enum class boundto : unsigned char { none, top, below };

struct step {
  stepkind kind;
  boundto sink = boundto::none;
  bool poll = false;  // sigs: the break poll in front of the network's signals
  network* net;
  void* first = nullptr;  // the first sym or sig of a run
  std::size_t n = 0;
};

// A piece: consecutive steps, begun where writenet polls for a break (so a
// break seen between pieces stops where writenet could have stopped).
struct piece {
  std::size_t from, to;  // steps [from, to)
};

// The steps of the walk and the pieces they are cut into.
struct plan {
  std::vector<step> steps;
  std::vector<piece> pieces;
};

// The walk of writenet, one step for each part of each network; a run of
// symbols or signals stands for the whole list.
std::vector<step> walksteps(network* top) {
  std::vector<step> walk;
  int depth = 0;
  walknets(
      top,
      [&](network* n) {
        ++depth;
        // The look-ups of the writers then only read.
        sigindex_ready(n);
        walk.push_back({.kind = stepkind::progs, .net = n});
        walk.push_back({.kind = stepkind::syms, .net = n, .first = n->syms});
        walk.push_back({.kind = stepkind::symsdone, .net = n});
      },
      [&](network* n) {
        const boundto sink = depth == 1   ? boundto::top
                             : depth == 2 ? boundto::below
                                          : boundto::none;
        walk.push_back(
            {.kind = stepkind::sigs, .sink = sink, .poll = true, .net = n, .first = n->sigs});
        walk.push_back({.kind = stepkind::sigsdone, .net = n});
        --depth;
      });
  return walk;
}

// How many lists one job follows at once, a link of each in turn: following
// a list is a wait for memory at every link, and the waits of several lists
// overlap.
constexpr std::size_t lists_at_once = 16;

// Where each run of `piece_records` records begins, for every list of the
// walk (a null after the last), and how many records its last run holds. The
// lists are followed side by side, on the run's threads and several on each.
struct listruns {
  std::vector<void*> starts;
  std::size_t last = 0;
};

// A big list as it was kept when it was made (`kept`: its records in list
// order, or in the reverse order with `newestlast`): when every link still
// holds (checked side by side, no link waiting for the one before), its runs
// are read from there.
template <class R>
bool fromkept(const step& st, const std::vector<R*>& kept, bool newestlast,
              std::size_t piece_records, listruns& out) {
  const std::size_t n = kept.size();
  auto at = [&](std::size_t i) { return newestlast ? kept[n - 1 - i] : kept[i]; };
  if (n == 0 || at(0) != st.first) return false;
  constexpr std::size_t span = std::size_t(1) << 14;
  const std::size_t jobs = (n + span - 1) / span;
  std::vector<char> ok(jobs, 0);
  parallel_for(jobs, [&](std::size_t j) {
    const std::size_t end = std::min(n, (j + 1) * span);
    bool good = true;
    for (std::size_t i = j * span; i < end; ++i)
      good &= at(i)->next == (i + 1 < n ? at(i + 1) : nullptr);
    ok[j] = good;
  });
  for (const char g : ok)
    if (!g) return false;
  for (std::size_t i = 0; i < n; i += piece_records) out.starts.push_back(at(i));
  out.starts.push_back(nullptr);
  out.last = (n - 1) % piece_records + 1;
  return true;
}

// The runs of a big signal list as its settling made it, or of a big symbol
// list as the reader pushed it (the newest first).
bool fromkept(const step& st, std::size_t piece_records, listruns& out) {
  if (st.kind == stepkind::sigs)
    return fromkept(st, sigs_listed_at_settle(st.net), false, piece_records, out);
  return fromkept(st, syms_pushed(st.net), true, piece_records, out);
}

std::vector<listruns> findruns(const std::vector<step>& walk, std::size_t piece_records) {
  std::vector<listruns> runs(walk.size());
  std::vector<std::size_t> lists;
  for (std::size_t i = 0; i < walk.size(); ++i)
    if (walk[i].first && !fromkept(walk[i], piece_records, runs[i])) lists.push_back(i);
  struct cursor {
    void* at;
    bool syms;
    std::size_t n;
    listruns* list;
  };
  const std::size_t jobs = (lists.size() + lists_at_once - 1) / lists_at_once;
  parallel_for(jobs, [&](std::size_t j) {
    cursor cur[lists_at_once];
    std::size_t active = 0;
    for (std::size_t k = j * lists_at_once; k < lists.size() && k < (j + 1) * lists_at_once; ++k) {
      const step& st = walk[lists[k]];
      cur[active++] = {st.first, st.kind == stepkind::syms, 0, &runs[lists[k]]};
    }
    while (active > 0) {
      for (std::size_t c = 0; c < active;) {
        cursor& u = cur[c];
        if (u.n++ % piece_records == 0) u.list->starts.push_back(u.at);
        u.at = u.syms ? static_cast<void*>(static_cast<sym*>(u.at)->next)
                      : static_cast<void*>(static_cast<sig*>(u.at)->next);
        if (u.at) {
          ++c;
          continue;
        }
        u.list->starts.push_back(nullptr);
        u.list->last = (u.n - 1) % piece_records + 1;
        u = cur[--active];  // the last one takes its place
      }
    }
  });
  return runs;
}

// The walk cut into pieces.
plan makeplan(const std::vector<step>& walk, std::size_t piece_records) {
  const std::vector<listruns> runs = findruns(walk, piece_records);
  plan pl;
  std::size_t weight = 0;
  std::size_t from = 0;
  // Adds a step; `cut`: a piece may begin with it.
  auto add = [&](const step& st, bool cut, std::size_t records) {
    if (cut && weight >= piece_records) {
      pl.pieces.push_back({from, pl.steps.size()});
      from = pl.steps.size();
      weight = 0;
    }
    pl.steps.push_back(st);
    weight += records + 1;
  };
  for (std::size_t i = 0; i < walk.size(); ++i) {
    const step& st = walk[i];
    if (st.kind != stepkind::syms && st.kind != stepkind::sigs) {
      add(st, false, 0);
      continue;
    }
    // The first run of signals carries the poll in front of them, even when
    // there are none.
    if (!st.first) {
      if (st.poll) add(st, true, 0);
      continue;
    }
    const std::vector<void*>& at = runs[i].starts;
    for (std::size_t r = 0; r + 1 < at.size(); ++r) {
      step part = st;
      part.first = at[r];
      part.n = piece_records;  // the last run ends with its list
      part.poll = st.poll && r == 0;
      // A piece holds about piece_records records, however short the lists.
      add(part, true, r + 2 < at.size() ? piece_records : runs[i].last);
    }
  }
  if (from < pl.steps.size()) pl.pieces.push_back({from, pl.steps.size()});
  return pl;
}

// What formatting one piece gives.
struct piecetext {
  outbuf text{outbuf::inmemory{}};
  wrlog log;
  reportdata data;
  std::vector<const sig*> boundtop, boundbelow;
  int count = 0;

  void clear() {
    text.clear();
    log.clear();
    data.clear();
    boundtop.clear();
    boundbelow.clear();
    count = 0;
  }
};

// The way down to each network, kept from one step to the next.
struct piecepath {
  prefixpath path;
  const network* net = nullptr;
  const char* pfx = "";
  ownprefix own{nullptr, {}, nullptr};

  void enter(const network* n) {
    if (n == net) return;
    net = n;
    path.enter(n->prefix);
    pfx = n->prefix ? path.innermost(n->prefix) : "";
    own = ownprefix{n->prefix, pfx, &path};
  }
};

void formatpiece(const plan& pl, const piece& pc, piecetext& out, const options* opts,
                 bool gathering) {
  outbuf* fp = &out.text;
  wrlog* log = &out.log;
  wrgather gather{.data = &out.data, .boundsink = nullptr, .below = {}};
  piecepath way;
  for (std::size_t i = pc.from; i < pc.to; ++i) {
    const step& st = pl.steps[i];
    network* n = st.net;
    way.enter(n);
    switch (st.kind) {
      case stepkind::progs:
        writeprog(fp, n);
        wrcheck(fp, log);
        writeuser(fp, n);
        wrcheck(fp, log);
        break;
      case stepkind::syms:
        if (!putsyms(fp, opts, n, static_cast<sym*>(st.first), st.n, way.pfx, way.own,
                     gathering ? &gather : nullptr, log))
          return;
        break;
      case stepkind::symsdone: wrcheck(fp, log); break;
      case stepkind::sigs: {
        if (st.poll && !wrpoll(fp, log)) return;
        std::vector<const sig*>* bound = !gathering                  ? nullptr
                                         : st.sink == boundto::top   ? &out.boundtop
                                         : st.sink == boundto::below ? &out.boundbelow
                                                                     : nullptr;
        if (!putsigs(fp, static_cast<sig*>(st.first), st.n, way.pfx, way.own, bound, &out.count,
                     log))
          return;
        break;
      }
      case stepkind::sigsdone:
        wrcheck(fp, log);
        putpwr(fp, n, way.pfx, way.own);
        wrcheck(fp, log);
        break;
    }
  }
}

// Hands a formatted piece to the output, doing at each mark what writenet
// does there, and takes over what it gathered.
void emitpiece(outbuf* fp, piecetext& pt, int* count, wrgather* gather) {
  const char* text = pt.text.data();
  std::size_t done = 0;
  for (const wrlog::mark& m : pt.log.marks) {
    fp->put(text + done, m.at - done);
    done = m.at;
    if (m.warn)
      warnnohierid(fp, m.warn);
    else if (m.poll)
      wrbreak(fp);
    else
      diskcheck(fp);
  }
  const bool broken = pt.log.brokenat != wrlog::nobreak;
  const std::size_t end = broken ? pt.log.brokenat : pt.text.pending();
  fp->put(text + done, end - done);
  if (count) *count += pt.count;
  if (gather) {
    reportdata* rd = gather->data;
    rd->nsyms += pt.data.nsyms;
    rd->unresolved.insert(rd->unresolved.end(), pt.data.unresolved.begin(),
                          pt.data.unresolved.end());
    rd->unexpanded.insert(rd->unexpanded.end(), pt.data.unexpanded.begin(),
                          pt.data.unexpanded.end());
    rd->bound.insert(rd->bound.end(), pt.boundtop.begin(), pt.boundtop.end());
    gather->below.insert(gather->below.end(), pt.boundbelow.begin(), pt.boundbelow.end());
  }
  if (broken) {
    fp->drain();
    breakprog();
  }
}

}  // namespace

void writenet_threads(outbuf* fp, options* opts, network* net, int* count, wrgather* gather,
                      std::size_t piecesize) {
  // The run states the formatting reads exist before any thread reads them.
  primkind(0);
  symrares();
  pinrares();
  sigrares();
  const plan pl = makeplan(walksteps(net), piecesize < 1 ? 1 : piecesize);

  // Two batches of texts: while the calling thread hands one to the output,
  // the other threads format the next.
  // Two pieces a thread, so that unequal pieces even out (four were no
  // faster on designs of two million symbols and held 20 MB more), and at
  // least min_batch, so that a few threads do not wait for each other at
  // every few pieces; at most max_batch, so that a large thread count does
  // not hold much of the netlist in memory at once.
  constexpr std::size_t min_batch = 32;
  constexpr std::size_t max_batch = 128;
  const std::size_t batch =
      std::clamp(static_cast<std::size_t>(runthreads()) * 2, min_batch, max_batch);
  const std::size_t npieces = pl.pieces.size();
  std::vector<piecetext> texts[2] = {
      std::vector<piecetext>(std::min(batch, npieces)),
      std::vector<piecetext>(std::min(batch, npieces > batch ? npieces - batch : 0))};
  auto format = [&](std::size_t b) {
    return [&, b](std::size_t i) {
      piecetext& pt = texts[(b / batch) % 2][i];
      pt.clear();
      formatpiece(pl, pl.pieces[b + i], pt, opts, gather != nullptr);
    };
  };
  parallel_for(std::min(batch, npieces), format(0));
  for (std::size_t b = 0; b < npieces; b += batch) {
    const std::size_t m = std::min(batch, npieces - b);
    const std::size_t after = b + batch < npieces ? std::min(batch, npieces - b - batch) : 0;
    parallel_for_beside(
        [&] {
          for (std::size_t i = 0; i < m; ++i) {
            // Every piece after the first begins at a break poll of writenet.
            if (b + i > 0) wrbreak(fp);
            emitpiece(fp, texts[(b / batch) % 2][i], count, gather);
          }
        },
        after, format(b + batch));
  }
}

}  // namespace torvask
