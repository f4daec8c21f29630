#include "merge/cellcopies.h"

#include <cstring>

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

void cellcopies::finish() {
  // Each copy fills memory of its own: the copies are finished side by side.
  parallel_for(begun_.size(), [this](std::size_t i) { finishcopy(begun_[i]); });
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
