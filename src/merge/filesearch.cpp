// Which file a netlist name stands for: the extension the reader uses, the
// directories searched, the letter case of the name, and the choice between a
// .qel and a .map file.
#include "merge/filesearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/options.h"
#include "reader/keptfiles.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/fold.h"
#include "support/messages.h"
#include "support/namemap.h"
#include "support/sysunix.h"
#include "support/xfn.h"
#include "support/xstr.h"

namespace torvask {

char* fullname(const xfn* x) {
  char* text = nullptr;
  xfn_get(x, &text);
  char* copy = stralloc(text);
  xfmem(text);
  return copy;
}

namespace {

bool issep(char c) { return c == '/' || c == '\\'; }

// A netlist exists only as a regular file (or a link to one): a directory,
// FIFO or device of that name is not a netlist and must never be opened as one.
bool isnetlist(const std::string& hostname) {
  struct stat st;
  return ::stat(hostname.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isdirectory(const std::string& hostname) {
  struct stat st;
  return ::stat(hostname.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& name) { return isnetlist(hostpath(name.c_str())); }

// Whether the name is a netlist, and then its date (0 when it is none), from
// one look.
bool netdate(const std::string& name, time_t* date) {
  struct stat st;
  *date = 0;
  if (::stat(hostpath(name.c_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *date = st.st_mtime;
  return true;
}

// The entries of one directory, sorted by their lower-case names and, among
// names equal without regard to case, in plain byte order; the index gives
// the first name of each such group (names held as handles: position + 1).
// A listing is used again only while the directory is in the state it was
// listed in: the same device and inode, the same modification and change
// times to the nanosecond (a directory's times move whenever an entry is
// made, removed or renamed). A directory that changed, or whose change time
// could not yet tell a later change (see tellslaterchange), is listed again,
// so an entry that is missing from the listing is missing from the directory
// too. The cache is emptied when it grows past a bound, so a design that
// names very many large directories cannot exhaust memory.
struct listedname {
  const std::string* names;
  const char* operator()(std::uint32_t handle) const { return names[handle - 1].c_str(); }
};
struct dirstate {
  bool exists = false;  // false: no stat (then nothing else counts)
  dev_t dev = 0;
  ino_t ino = 0;
  time_t mtsec = 0;
  long mtnsec = 0;
  time_t ctsec = 0;
  long ctnsec = 0;
  bool operator==(const dirstate&) const = default;
  struct timespec changed() const {
    struct timespec t {};
    t.tv_sec = ctsec;
    t.tv_nsec = ctnsec;
    return t;
  }
};
struct listing {
  dirstate state;
  bool settled = false;
  bool readable = false;
  std::vector<std::string> names;
  namemap<std::uint32_t, listedname> byfold;
};

dirstate stateof(const char* dir) {
  struct stat st;
  dirstate d;
  if (::stat(dir, &st) != 0) return d;
  d.exists = true;
  d.dev = st.st_dev;
  d.ino = st.st_ino;
  d.mtsec = st.st_mtim.tv_sec;
  d.mtnsec = st.st_mtim.tv_nsec;
  d.ctsec = st.st_ctim.tv_sec;
  d.ctnsec = st.st_ctim.tv_nsec;
  return d;
}

// Lower-case order, then plain byte order among names equal in lower case
// (which have the same length).
bool foldless(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    unsigned char wa = fold_weight[static_cast<unsigned char>(a[i])];
    unsigned char wb = fold_weight[static_cast<unsigned char>(b[i])];
    if (wa != wb) return wa < wb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}
constexpr size_t MAXCACHEDNAMES = size_t(1) << 21;

}  // namespace

// The run's file search: -x, the listings cached by directory name, the
// names they hold together and the listings read.
struct filesearchstate {
  static constexpr stateslot slot = stateslot::filesearch;
  int qelonly = 0;
  std::unordered_map<std::string, listing> dircache;
  size_t cachednames = 0;
  size_t listingsread = 0;
};
filesearchstate& filesearch() { return state<filesearchstate>(); }
int& qelonly() { return filesearch().qelonly; }

namespace {

const listing& entries_of(const std::string& hostdir) {
  filesearchstate& st = filesearch();
  const char* dir = hostdir.empty() ? "." : hostdir.c_str();
  // Read before the directory's state: a change after this moment moves the
  // state of a settled directory.
  const struct timespec clock = changeclock();
  const dirstate state = stateof(dir);
  auto found = st.dircache.find(hostdir);
  if (found != st.dircache.end()) {
    if (found->second.settled && found->second.state == state) return found->second;
    st.cachednames -= found->second.names.size();
    st.dircache.erase(found);
  }
  std::vector<std::string> names;
  ++st.listingsread;
  DIR* d = ::opendir(dir);
  if (d) {
    while (struct dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  if (st.cachednames + names.size() > MAXCACHEDNAMES) {
    st.dircache.clear();
    st.cachednames = 0;
  }
  st.cachednames += names.size();
  listing& list = st.dircache[hostdir];
  list.state = state;
  // A directory that is not there is still not there while stat fails.
  list.settled = !state.exists || tellslaterchange(state.changed(), clock);
  list.readable = d != nullptr;
  std::sort(names.begin(), names.end(), foldless);
  list.names = std::move(names);
  list.byfold = namemap<std::uint32_t, listedname>(listedname{list.names.data()});
  list.byfold.reserve(list.names.size());
  for (std::size_t i = 0; i < list.names.size(); ++i)
    list.byfold.emplace(static_cast<std::uint32_t>(i + 1));  // the first of each group
  return list;
}

// Matches the name component by component from its first directory, each
// component against the entries of the directory found so far without regard
// to ASCII letter case; of several matches the first in plain byte order that
// is a directory (for a directory component) or a netlist (for the last one)
// is taken. A directory that cannot be listed only admits the component as
// written. The separators stay as held, so the result prints like the name.
bool matchcase(const std::string& held, std::string& out) {
  std::string result;  // the name found so far, separators as held
  std::string host;    // the same as a host path
  size_t i = 0;
  if (i < held.size() && issep(held[i])) {
    result += held[i];
    host += '/';
    ++i;
  }
  while (i < held.size()) {
    size_t j = i;
    while (j < held.size() && !issep(held[j])) ++j;
    const bool last = j == held.size();
    std::string part = held.substr(i, j - i);
    if (!part.empty() && part != "." && part != "..") {
      auto fits = [&](const std::string& name) {
        return last ? isnetlist(host + name) : isdirectory(host + name);
      };
      const listing& list = entries_of(host);
      const std::string* hit = nullptr;
      if (std::uint32_t first = list.byfold.find(part.c_str())) {
        for (std::size_t k = first - 1; k < list.names.size(); ++k) {
          const std::string& name = list.names[k];
          if (!foldeq(name.c_str(), part.c_str())) break;  // the end of the group
          if (fits(name)) {
            hit = &name;
            break;
          }
        }
      }
      if (hit)
        part = *hit;
      else if (list.readable || !fits(part))
        return false;
    }
    result += part;
    host += part;
    if (!last) {
      result += held[j];
      host += '/';
    }
    i = j + 1;
  }
  if (!isnetlist(host)) return false;  // a name ending in a directory, "." or ".."
  out = result;
  return true;
}

// Looks for one name: as held, in its lower-case form, then component by
// component without regard to case. The name found is the one to open and print.
bool lookfor(const std::string& held, const std::string& lower, std::string& found) {
  if (exists(held)) {
    found = held;
    return true;
  }
  if (lower != held && exists(lower)) {
    found = lower;
    return true;
  }
  return matchcase(held, found);
}

// Searches one candidate: the name itself when its directory is explicit,
// else the base name in the input's directory, then in each -d directory.
// When no name exists, the candidate is the lower-case form of the last one tried.
void findfile(options* opts, const xfn* x, std::string& cand, const char* ext, int explicit_dir) {
  std::string lower = foldkey(cand);
  if (explicit_dir && lookfor(cand, lower, cand)) return;
  std::string base = x->base;
  std::string lowbase = foldkey(base);
  xfn* t = nullptr;
  xfn_make(&t);
  auto nameof = [&](const char* dir, const std::string& b) {
    xfn_init(t);
    xfn_spath(t, dir);
    xfn_sbase(t, b.c_str());
    xfn_sext(t, ext);
    char* text = nullptr;
    xfn_get(t, &text);
    std::string name = text;
    xfmem(text);
    return name;
  };
  auto attempt = [&](const char* dir) {
    std::string held = nameof(dir, base);
    cand = nameof(dir, lowbase);
    return lookfor(held, cand, cand);
  };
  bool found = attempt(opts->indir);
  for (strnode* d = opts->dirs; !found && d; d = d->next) found = attempt(d->str);
  xfn_free(t);
}

// Gives the split name the extension the reader will use.
void fixext(xfn* x, const char* written) {
  if (!x->hasext) {
    xfn_sext(x, ".qel");
  } else if (fstrcmp(x->ext, ".qel") == 0) {
  } else if (qelonly()) {
    say(msgs::W223_QEL_ONLY);
    xfn_sext(x, ".qel");
  } else if (fstrcmp(x->ext, ".map") == 0) {
  } else {
    say(msgs::W224_EXTENSION, x->ext, written);
    xfn_sext(x, ".qel");
  }
}

}  // namespace

size_t dirlistings() { return filesearch().listingsread; }

char* getfilenm(options* opts, const char* name, char** dir, int explicit_top) {
  if (!name) return nullptr;
  xfn* x = nullptr;
  xfn_make(&x);
  xfn_set(x, name);
  int explicit_dir = 0;
  if (x->hasdrive || x->haspath) {
    std::string d = std::string(x->drive) + x->path;
    *dir = stralloc(d.c_str());
    explicit_dir = 1;
  } else if (*dir && **dir) {
    xfn_spath(x, *dir);
    explicit_dir = 1;
  }
  bool wrote_qel = x->hasext && fstrcmp(x->ext, ".qel") == 0;
  bool wrote_map = x->hasext && fstrcmp(x->ext, ".map") == 0;
  fixext(x, name);
  std::string qel = fullname(x);
  xfn_sext(x, ".map");
  std::string map = fullname(x);
  xfn_sext(x, ".qel");
  findfile(opts, x, map, ".map", explicit_dir);
  findfile(opts, x, qel, ".qel", explicit_dir);
  xfn_free(x);
  time_t mapdate, qeldate;
  const bool maphere = netdate(map, &mapdate);
  const bool qelhere = netdate(qel, &qeldate);
  const std::string* chosen;
  if (qelonly())
    chosen = &qel;
  else if (explicit_top && wrote_qel)
    chosen = &qel;
  else if (explicit_top && wrote_map)
    chosen = &map;
  else if (qelhere && !maphere)
    chosen = &qel;
  else if (maphere && !qelhere)
    chosen = &map;
  else
    chosen = mapdate >= qeldate ? &map : &qel;
  return stralloc(chosen->c_str());
}

}  // namespace torvask
