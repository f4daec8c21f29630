#include "driver/cmdline.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "driver/error.h"
#include "netlist/netlist.h"
#include "reader/setpart.h"
#include "support/aloc.h"
#include "support/sysunix.h"
#include "support/xfn.h"
#include "support/xstr.h"

namespace torvask {

int qelonly = 0;

void usage() {
  std::printf("\n");
  std::printf("Usage: %s [options] input_file[.qel|.map] output_file\n", pgm_name);
  std::printf("       Options:\n");
  std::printf("           -%c<directory>\n", 'd');
  std::printf("               Look in the directory for QEL files\n");
  std::printf("           -%c<merge_report>[%s]\n", 'o', ".mrg");
  std::printf("               Send merge report to this file\n");
  std::printf("           -%c<partname>\n", 'p');
  std::printf("               Use this part type in the output QEL file\n");
  std::printf("           -%c\n", 'q');
  std::printf("               Suppress messages about unresolvable symbols\n");
  std::printf("           -%c\n", 'x');
  std::printf("               Merge QEL files only \n");
  std::printf("           -%c\n", 'a');
  std::printf("               Abbreviate file-reading report \n");
  errexit(1);
}

// The value of a value option: the current argument from its third character,
// or the next argument when that is empty and the next one is not an option.
char* scanname(int* argc, char*** argv, int letter) {
  char* value = (**argv) + 2;
  if (*value != '\0') return value;
  if (*argc > 1 && (*argv)[1][0] != '-') {
    --*argc;
    ++*argv;
    return **argv;
  }
  fmtmsg("Improper use of '-%c' option.\n", letter);
  prerror(msg, 1, 284);
  usage();
}

namespace {

// Full name of a checked file name, as a private copy.
char* fullname(const xfn* x) {
  char* text = nullptr;
  xfn_get(x, &text);
  char* copy = stralloc(text);
  xfmem(text);
  return copy;
}

// Prints the file-name message of a check result and shows the usage text.
[[noreturn]] void badname(const char* ext, xfn* x, int code) {
  char* text = nullptr;
  if (ui_emsg(ext, x, code, &text) == 0 && text) std::printf("%s\n", text);
  xfmem(text);
  xfn_free(x);
  usage();
}

void appenddir(options* opts, const char* dir) {
  strnode* node = alocT<strnode>();
  node->str = stralloc(dir);
  strnode** tail = &opts->dirs;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

void lowercase(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

bool exists(const std::string& name) {
  struct stat st;
  return ::stat(hostpath(name.c_str()).c_str(), &st) == 0;
}

// The entries of one directory by their lower-case names, each standing for the
// entry that sorts first by plain byte order among those equal to it without
// regard to case. A directory is read once per run: the program itself makes no
// netlist files while it searches for them.
using foldedentries = std::unordered_map<std::string, std::string>;
std::unordered_map<std::string, foldedentries> dircache;

const foldedentries& entries_of(const std::string& hostdir) {
  auto found = dircache.find(hostdir);
  if (found != dircache.end()) return found->second;
  foldedentries& list = dircache[hostdir];
  if (DIR* d = ::opendir(hostdir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      std::string key = name;
      lowercase(key);
      auto at = list.find(key);
      if (at == list.end())
        list.emplace(std::move(key), std::move(name));
      else if (name < at->second)
        at->second = std::move(name);
    }
    ::closedir(d);
  }
  return list;
}

// A candidate exists when its name exists; otherwise an entry of its directory
// equal to its last component without regard to letter case stands in for it
// (the first such entry by plain byte order).
bool resolve(std::string& cand) {
  if (exists(cand)) return true;
  size_t cut = cand.find_last_of("/\\");
  std::string dirpart = cut == std::string::npos ? "" : cand.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? cand : cand.substr(cut + 1);
  if (last.empty()) return false;
  std::string hostdir = dirpart.empty() ? "." : hostpath(dirpart.c_str());
  lowercase(last);
  for (int pass = 0; pass < 2; ++pass) {
    const foldedentries& list = entries_of(hostdir);
    auto at = list.find(last);
    if (at == list.end()) return false;
    std::string hit = dirpart + at->second;
    if (exists(hit)) {
      cand = hit;
      return true;
    }
    dircache.erase(hostdir);  // the entry has gone since the directory was read
  }
  return false;
}

// Searches one candidate: the name itself when its directory is explicit,
// else the base name in the input's directory, then in each -d directory.
void findfile(options* opts, const xfn* x, std::string& cand, const char* ext, int explicit_dir) {
  lowercase(cand);
  if (explicit_dir && resolve(cand)) return;
  std::string base = x->base;
  lowercase(base);
  xfn* t = nullptr;
  xfn_make(&t);
  auto attempt = [&](const char* dir) {
    xfn_init(t);
    xfn_spath(t, dir);
    xfn_sbase(t, base.c_str());
    xfn_sext(t, ext);
    char* text = nullptr;
    xfn_get(t, &text);
    cand = text;
    xfmem(text);
    return resolve(cand);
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
  } else if (qelonly) {
    std::printf("Warning 223: Only .qel files will be read when using the -x option.\n");
    xfn_sext(x, ".qel");
  } else if (fstrcmp(x->ext, ".map") == 0) {
  } else {
    std::printf("Warning 224: Invalid extension '%s' on filename '%s'.\n", x->ext, written);
    std::printf("Will use '.qel' extension.\n");
    xfn_sext(x, ".qel");
  }
}

}  // namespace

void reset_cmdline() {
  qelonly = 0;
  dircache.clear();
}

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
  time_t mapdate = fdate(map.c_str());
  time_t qeldate = fdate(qel.c_str());
  bool qelhere = exists(qel), maphere = exists(map);
  const std::string* chosen;
  if (qelonly)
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

void parseargs(int argc, char** argv, options* opts, network* top) {
  opts->infile = opts->outfile = opts->indir = opts->parttype = opts->report = nullptr;
  opts->dirs = nullptr;
  opts->tostdout = opts->quiet = opts->hierids = opts->abbrev = 0;
  if (argc < 2) usage();
  while (--argc > 0) {
    ++argv;
    char* arg = *argv;
    if (arg[0] != '-') {
      if (opts->outfile) {
        fmtmsg("Too many file names - check usage of program.\n");
        prerror(msg, 1, 283);
        usage();
      }
      if (opts->infile) {
        xfn* x = nullptr;
        int rc = ui_chkfn_ckext(arg, ".qel", 2, &x, 0);
        if (rc != 0 && rc != UI_EXISTS) badname(".qel", x, rc);
        opts->outfile = fullname(x);
        xfn_free(x);
      } else {
        opts->infile = getfilenm(opts, arg, &opts->indir, 1);
        if (!opts->infile) usage();
      }
      continue;
    }
    if (arg[1] == '\0') continue;
    arg[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
    for (char* p = arg + 1; *p; ++p) {
      bool valued = false;
      switch (*p) {
        case 'a': opts->abbrev = 1; break;
        case 'f': opts->tostdout = 1; break;
        case 'h': opts->hierids = 1; break;
        case 'q': opts->quiet = 1; break;
        case 'x': qelonly = 1; break;
        case 'd': appenddir(opts, scanname(&argc, &argv, 'd')); valued = true; break;
        case 'o': {
          char* value = scanname(&argc, &argv, 'o');
          xfn* x = nullptr;
          int rc = ui_chkfn(value, ".mrg", 2, &x);
          if (rc != 0 && rc != UI_EXISTS) badname(".mrg", x, rc);
          opts->report = fullname(x);
          xfn_free(x);
          valued = true;
          break;
        }
        case 'p': {
          opts->parttype = stralloc(scanname(&argc, &argv, 'p'));
          char c = opts->parttype[0];
          if (c != '2' && c != '3' && c != '4') {
            std::printf("ERROR 241: Unknown part type %s specified.\n", opts->parttype);
            errexit(1);
          }
          setpart(top, opts->parttype);
          valued = true;
          break;
        }
        default: break;
      }
      if (valued) break;
    }
  }
  if (opts->tostdout ? (!opts->infile || opts->outfile) : (!opts->infile || !opts->outfile)) usage();
}

}  // namespace torvask
