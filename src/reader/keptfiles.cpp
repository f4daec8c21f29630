// The kept netlist files: the bytes of each file read as a lower-level netlist,
// found again by the file's identity and the state it was read in.
#include "reader/keptfiles.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <list>
#include <map>
#include <tuple>

#include "reader/netparse.h"
#include "support/context.h"
#include "support/inputfiles.h"
#include "support/sysunix.h"

namespace torvask {

namespace {

// A file is known by its device and inode; its size, its modification time
// and its change time (to the nanosecond) tell whether the kept bytes are
// still its bytes. The change time moves with every write, also when the
// modification time is set back afterwards (cp -p, touch -r).
struct fileid {
  dev_t dev;
  ino_t ino;
  bool operator<(const fileid& o) const { return std::tie(dev, ino) < std::tie(o.dev, o.ino); }
};

struct stamp {
  off_t size;
  int64_t mtsec;
  long mtnsec;
  int64_t ctsec;
  long ctnsec;
  bool operator==(const stamp&) const = default;
};

stamp stampof(const struct stat& st) {
  return {st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec};
}

struct kept {
  stamp when;
  // Whether the stamp tells every change made after the bytes were read; if
  // not, the next open reads the file again instead of the kept bytes.
  bool settled;
  qeltext* text;
  std::list<fileid>::iterator use;  // its place in the use order
};

constexpr size_t DEFAULT_LIMIT = size_t{256} << 20;

// The run's kept files. Each kept text holds one reference, given back when
// the file is forgotten or the run ends (records still open keep theirs).
struct keptfilesstate {
  static constexpr stateslot slot = stateslot::keptfiles;
  std::map<fileid, kept> files;
  // Files read once, in the state they were read in: a file is kept from its
  // second read on, so that a file read only once costs no memory after it.
  std::map<fileid, stamp> readonce;
  std::list<fileid> useorder;  // most recently used first
  size_t total = 0;
  size_t limit = DEFAULT_LIMIT;

  keptfilesstate() = default;
  keptfilesstate(const keptfilesstate&) = delete;
  keptfilesstate& operator=(const keptfilesstate&) = delete;
  ~keptfilesstate() {
    for (auto& [id, k] : files) qelrelease(k.text);
  }

  void forget(std::map<fileid, kept>::iterator it) {
    total -= it->second.text->len;
    qelrelease(it->second.text);
    useorder.erase(it->second.use);
    files.erase(it);
  }

  void keep(const fileid& id, const stamp& when, bool settled, qeltext* text) {
    if (text->len > limit) return;
    while (total + text->len > limit && !useorder.empty()) forget(files.find(useorder.back()));
    ++text->refs;
    useorder.push_front(id);
    files.emplace(id, kept{when, settled, text, useorder.begin()});
    total += text->len;
  }

  void drop() {
    while (!files.empty()) forget(files.begin());
    readonce.clear();
  }

  void bound(size_t bytes) {
    limit = bytes;
    while (total > limit && !useorder.empty()) forget(files.find(useorder.back()));
  }
};

}  // namespace

struct timespec changeclock() {
  struct timespec now {};
#ifdef CLOCK_REALTIME_COARSE
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
  ::clock_gettime(CLOCK_REALTIME, &now);
#endif
  return now;
}

bool tellslaterchange(const struct timespec& changed, const struct timespec& clock) {
  int64_t grain = 2'000'000'000;
  if (changed.tv_nsec != 0)
    for (grain = 1; grain < 1'000'000'000 && changed.tv_nsec % (grain * 10) == 0;) grain *= 10;
  const int64_t gap = (static_cast<int64_t>(clock.tv_sec) - changed.tv_sec) * 1'000'000'000 +
                      (clock.tv_nsec - changed.tv_nsec);
  return gap >= grain;
}

qelfile* qelopenkept(const char* name) {
  if (!name) return nullptr;
  keptfilesstate& ks = state<keptfilesstate>();
  // Read before the file's state: a change after this moment moves the stamp
  // of a settled file.
  const struct timespec clock = changeclock();
  struct stat st;
  if (::stat(hostpath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const fileid id{st.st_dev, st.st_ino};
  auto it = ks.files.find(id);
  if (it != ks.files.end()) {
    if (it->second.settled && it->second.when == stampof(st)) {
      ks.useorder.splice(ks.useorder.begin(), ks.useorder, it->second.use);
      noteinput(st.st_dev, st.st_ino);
      return qelfromshared(it->second.text);
    }
    ks.forget(it);  // the file changed, or might have: its bytes are read again
  }
  bool steady = false;
  qeltext* text = qelreadtext(name, &st, &steady);
  if (!text) return nullptr;
  qelfile* fp = qelfromshared(text);
  // Bytes read while the file changed are used once, never kept.
  if (!steady) return fp;
  const fileid readid{st.st_dev, st.st_ino};
  auto once = ks.readonce.find(readid);
  if (once == ks.readonce.end() || !(once->second == stampof(st))) {
    ks.readonce[readid] = stampof(st);
  } else if (ks.files.find(readid) == ks.files.end()) {
    ks.keep(readid, stampof(st), tellslaterchange(st.st_ctim, clock), text);
  }
  return fp;
}

void dropkept() { state<keptfilesstate>().drop(); }

void setkeptlimit(size_t bytes) { state<keptfilesstate>().bound(bytes); }

size_t keptbytes() { return state<keptfilesstate>().total; }

void reset_keptfiles() {
  keptfilesstate& ks = state<keptfilesstate>();
  ks.drop();
  ks.limit = DEFAULT_LIMIT;
}

}  // namespace torvask
