#include "merge/cellcopies.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/netparse.h"
#include "reader/setpart.h"
#include "support/diag.h"
#include "support/progress.h"
#include "support/workers.h"

namespace torvask {

cellcopies::~cellcopies() {
  // Left begun by a stop: finished here, on this thread alone.
  for (const netcopyjob& job : begun_) finishcopy(job);
  for (auto& [text, c] : cells_) qelrelease(const_cast<qeltext*>(text));
}

bool cellcopies::replay(network* net, qelfile* fp) {
  if (!fp || !fp->text) return false;
  auto it = cells_.find(fp->text);
  if (it == cells_.end()) return false;
  const cell& c = it->second;
  if (c.part != globalpart() || c.lib != prims()) return false;
  begun_.push_back(startcopy(c.plan, net));
  qelclose(fp);
  diagstate& d = diagst();
  d.closedline = c.lastline;
  d.msgline = &d.closedline;
  d.msgfile = net->filename ? net->filename : "";  // as the reading names its file
  progress_records(c.records);
  return true;
}

namespace {

// The memory finishcopy fills for a copy.
std::size_t copybytes(const netcopyjob& job) {
  const netlayout& l = job.plan->layout;
  return l.nsigs * sizeof(sig) + l.nsyms * sizeof(sym) + l.nbuses * sizeof(bus) +
         l.npins * sizeof(pin) + job.plan->latebytes;
}

}  // namespace

void cellcopies::finish() {
  // Each copy fills memory of its own: the copies are finished side by side.
  // Copies begun one after another lie one after another; a job takes a run
  // of them of a few megabytes, so that the threads fill fresh pages apart
  // (threads touching new pages of the same two megabytes wait on each other
  // in the kernel), and there are still a few jobs a thread.
  std::size_t total = 0;
  for (const netcopyjob& job : begun_) total += copybytes(job);
  const std::size_t share = total / (4 * static_cast<std::size_t>(runthreads()));
  const std::size_t most = std::min<std::size_t>(std::size_t(4) << 20, share);
  std::vector<std::size_t> from;
  std::size_t run = 0;
  for (std::size_t i = 0; i < begun_.size(); ++i) {
    if (from.empty() || run >= most) {
      from.push_back(i);
      run = 0;
    }
    run += copybytes(begun_[i]);
  }
  from.push_back(begun_.size());
  parallel_for(from.size() - 1, [&](std::size_t j) {
    for (std::size_t i = from[j]; i < from[j + 1]; ++i) finishcopy(begun_[i]);
  });
  begun_.clear();
}

cellcopies::watch::~watch() {
  if (text) qelrelease(text);
}

void cellcopies::before(qelfile* fp, watch& w) {
  if (fp && fp->text) {
    w.text = fp->text;
    ++w.text->refs;
  }
  w.said = diagst().said;
  w.errs = errcnt();
  w.warns = warncnt();
  w.msg = msg();
  w.part = globalpart();
  w.lib = prims();
  w.records = progress_count();
}

void cellcopies::after(watch& w, const network* net) {
  qeltext* text = w.text;
  w.text = nullptr;
  if (!text) return;
  if (!net) {
    qelrelease(text);
    return;
  }
  const diagstate& d = diagst();
  // Kept only when the bytes stay for other instances (the text is held by
  // the run's kept files as well as here) and nothing showed.
  const bool clean = text->refs > 1 && d.said == w.said && errcnt() == w.errs &&
                     warncnt() == w.warns && w.part == globalpart() && w.lib == prims() &&
                     d.msgline == &d.closedline && std::strcmp(msg(), w.msg.c_str()) == 0 &&
                     cells_.find(text) == cells_.end();
  if (!clean) {
    qelrelease(text);
    return;
  }
  cell c{};
  network* copy = nullptr;
  initnetwork(&copy);
  netlayout layout;
  if (!copynetwork(net, copy, &layout)) {
    qelrelease(text);
    return;
  }
  c.plan = plancopies(copy, layout);
  if (!c.plan.ok) {
    qelrelease(text);
    return;
  }
  c.net = copy;
  c.part = w.part;
  c.lib = w.lib;
  c.lastline = d.closedline;
  c.records = progress_count() - w.records;
  cells_.emplace(text, c);  // holds the reference taken in before()
}

}  // namespace torvask
