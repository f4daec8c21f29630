// The cells of an expansion: a lower-level netlist read cleanly is kept as a
// copy, and every later instance of the same bytes, read in the same state,
// is made from that copy instead of being scanned and parsed again.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "merge/netcopy.h"

namespace torvask {

struct network;
struct qelfile;
struct qeltext;
struct prim;

class cellcopies {
 public:
  cellcopies() = default;
  cellcopies(const cellcopies&) = delete;
  cellcopies& operator=(const cellcopies&) = delete;
  ~cellcopies();  // finishes the copies begun; gives back the texts held

  // Fills `net` from the copy of the cell that `fp` reads, as the reader
  // would have filled it, and closes `fp`. False (nothing done) when there is
  // no such copy, or the run's state differs from the one it was read in.
  // The network's non-primitive symbols are there at once; its signals and
  // primitives only after finish().
  bool replay(network* net, qelfile* fp);
  // Finishes every copy begun.
  void finish();

  // What a reading of `fp` starts from, to tell afterwards whether it was
  // clean: no message, no count, no change to the run's part or library.
  struct watch {
    watch() = default;
    watch(const watch&) = delete;
    watch& operator=(const watch&) = delete;
    ~watch();                 // gives the text back when after() was not reached
    qeltext* text = nullptr;  // held until after()
    unsigned long long said = 0;
    int errs = 0, warns = 0;
    std::string msg;
    const char* part = nullptr;
    const prim* lib = nullptr;
    unsigned long long records = 0;
  };
  void before(qelfile* fp, watch& w);
  // `net` was read from the file `w` watched: a clean reading is kept.
  void after(watch& w, const network* net);

 private:
  struct cell {
    network* net;  // the copy, never itself part of the design
    cellplan plan;
    const char* part;
    const prim* lib;
    long long lastline;  // the line messages name once the file is closed
    unsigned long long records;
  };
  std::unordered_map<const qeltext*, cell> cells_;
  std::vector<netcopyjob> begun_;
};

}  // namespace torvask
