// Fuzz target: the whole run in-process, on a small tree of files made from
// the input in a private temporary folder, with option letters and names
// chosen by the first three bytes.
//
// Input:
//   byte 0  options: bit 0 -a, 1 -h, 2 -q, 3 -x, 4 -f, 5 -p, 6 -d lib, 7 -o
//   byte 1  bits 0-2 the output name, bits 3-4 the part type, bit 5 the
//           letters in one group and values joined to their letters, bit 6
//           the netlists named .map, bit 7 the
//           sub-netlists without a name put into lib/
//   byte 2  bits 0-1 the report name, bit 2 the input named in capitals,
//           bit 3 the first option letter in capitals, bit 4 -d after the
//           input name, bit 5 an output name given with -f as well, bits 6
//           and 7 the allocators' check modes (ALOC_CHECK, XMEM_CHECK)
//   then    the top-level netlist, followed by sub-netlists, each beginning
//           with a line "%%name". A sub-netlist without a name gets the next
//           type (or FILE value) of a SYM record that has no file yet.
//
// A run that succeeded is repeated from scratch on another number of threads
// (one, then four) and must write the same netlist; that netlist is then merged once more on its
// own, in a folder of its own: a netlist error there is a finding.
//
// The run writes only inside the temporary folder: every name it is given is
// relative, and the folder is the current directory while the input runs.
// Inputs whose symbols could expand into a huge tree are skipped: that the
// work grows with the tree is the merge itself, not a fault.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "driver/mainseq.h"
#include "fuzz_common.h"
#include "support/context.h"
#include "support/diag.h"

using namespace torvask;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_FILES = 6;
constexpr int MAX_SYMS = 16;
constexpr long MAX_TREE = 4096;

const char* const outnames[] = {"out",     "out.qel",   "OUT",   "top",
                                "lib/out", "nodir/out", "a.b.c", "out.mrg"};
const char* const reportnames[] = {"rep", "rep.mrg", "out.qel", "rep.txt"};
const char* const parttypes[] = {"4005", "3020", "2064", "9X"};

std::string workdir;
bool keep = false;
// Where a merged netlist is read back; no name of the input can be this one.
const char* const again_dir = "#again";

// A folder of our own for the files of each input; tmpfs when there is one,
// so that the program's fsync calls cost nothing.
std::string make_workdir() {
  std::vector<std::string> bases;
  if (const char* t = std::getenv("TORVASK_FUZZ_TMP")) bases.push_back(t);
  bases.push_back("/dev/shm");
  if (const char* t = std::getenv("TMPDIR")) bases.push_back(t);
  bases.push_back("/tmp");
  for (const std::string& b : bases) {
    std::string tmpl = b + "/torvask-fuzz-XXXXXX";
    if (mkdtemp(tmpl.data())) return tmpl;
  }
  std::fprintf(stderr, "fuzz_run: no temporary folder\n");
  std::abort();
}

void clean_workdir() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(workdir, ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(e.path(), ec);
  }
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The fields of one line as the scanner gives them: carriage returns and NUL
// bytes dropped, blanks around a field removed.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\r' || c == '\0') continue;
    if (c == ',') {
      out.emplace_back();
      continue;
    }
    if ((c == ' ' || c == '\t') && out.back().empty()) continue;
    out.back() += c;
  }
  for (std::string& f : out)
    while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.pop_back();
  return out;
}

struct netfile {
  std::string name;  // as given after "%%", may be empty
  std::string text;
  int syms = 0;
};

// The names of files the SYM records of a netlist ask for, in order.
void wanted_names(netfile& f, std::vector<std::string>& wanted) {
  f.syms = 0;
  std::size_t start = 0;
  while (start <= f.text.size()) {
    std::size_t end = f.text.find('\n', start);
    if (end == std::string::npos) end = f.text.size();
    std::vector<std::string> fl = fields_of(f.text.substr(start, end - start));
    if (upper(fl[0]) == "SYM") {
      ++f.syms;
      if (fl.size() > 2 && !fl[2].empty()) wanted.push_back(fl[2]);
      for (std::size_t i = 3; i < fl.size(); ++i)
        if (upper(fl[i].substr(0, 5)) == "FILE=" && fl[i].size() > 5)
          wanted.push_back(fl[i].substr(5));
    }
    start = end + 1;
  }
}

// A relative file name of at most three plain components, or the empty text.
std::string safe_name(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name.size() > 80 || name.front() == '/') return "";
  int parts = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || ++parts > 3) return "";
    for (char c : part) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '_' || c == '-' || c == ' ';
      if (!ok) return "";
    }
    start = end + 1;
  }
  return name;
}

bool has_extension(const std::string& name) {
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

void put_file(const std::string& name, const std::string& text) {
  if (name.empty() || fs::exists(name)) return;
  std::error_code ec;
  fs::path parent = fs::path(name).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

std::vector<netfile> split_files(const std::string& rest) {
  std::vector<netfile> files(1);
  std::size_t pos = 0;
  for (;;) {
    std::size_t mark = rest.find("\n%%", pos);
    if (mark == std::string::npos || files.size() == MAX_FILES) {
      files.back().text += rest.substr(pos);
      return files;
    }
    files.back().text += rest.substr(pos, mark + 1 - pos);
    std::size_t eol = rest.find('\n', mark + 3);
    if (eol == std::string::npos) eol = rest.size();
    netfile next;
    next.name = rest.substr(mark + 3, eol - mark - 3);
    files.push_back(next);
    pos = eol < rest.size() ? eol + 1 : rest.size();
  }
}

// Writes the files; false when the input would expand into too large a tree.
bool make_tree(const std::uint8_t* ctl, std::vector<netfile>& files) {
  std::vector<std::string> wanted;
  long tree = 1;
  int syms = 0;
  for (netfile& f : files) {
    wanted_names(f, wanted);
    syms += f.syms;
    tree *= 1 + f.syms;
    if (syms > MAX_SYMS || tree > MAX_TREE) return false;
  }
  const std::string ext = (ctl[1] & 0x40) ? ".map" : ".qel";
  std::error_code ec;
  fs::create_directory("lib", ec);
  put_file("top" + ext, files[0].text);
  std::size_t next_wanted = 0;
  for (std::size_t i = 1; i < files.size(); ++i) {
    std::string name = safe_name(files[i].name);
    if (files[i].name.empty()) {
      while (name.empty() && next_wanted < wanted.size()) name = safe_name(wanted[next_wanted++]);
      if (!name.empty() && !has_extension(name)) name += ext;
      if (!name.empty() && (ctl[1] & 0x80)) name = "lib/" + name;
    }
    put_file(name, files[i].text);
  }
  return true;
}

std::vector<std::string> arguments(const std::uint8_t* ctl) {
  const unsigned o = ctl[0];
  const bool group = ctl[1] & 0x20;
  const std::string part = parttypes[(ctl[1] >> 3) & 3];
  std::vector<std::string> args = {"torvask"};
  std::string letters;
  const char* const flags = "ahqxf";
  for (int i = 0; i < 5; ++i)
    if (o & (1u << i)) letters += flags[i];
  if (group) {
    if (!letters.empty()) args.push_back("-" + letters);
    if (o & 0x20) args.push_back("-p" + part);
  } else {
    for (char c : letters) args.push_back(std::string("-") + c);
    if (o & 0x20) {
      args.push_back("-p");
      args.push_back(part);
    }
  }
  if (o & 0x80) args.push_back(std::string("-o") + reportnames[ctl[2] & 3]);
  std::string input = (ctl[2] & 0x04) ? upper((ctl[1] & 0x40) ? "top.map" : "top.qel") : "top";
  const bool dir_after = ctl[2] & 0x10;
  if (dir_after) args.push_back(input);
  if (o & 0x40) {
    if (group) {
      args.push_back("-dlib");
    } else {
      args.push_back("-d");
      args.push_back("lib");
    }
  }
  if (!dir_after) args.push_back(input);
  if (!(o & 0x10) || (ctl[2] & 0x20)) args.push_back(outnames[ctl[1] & 7]);
  if ((ctl[2] & 0x08) && args.size() > 1 && args[1].size() > 1 && args[1][0] == '-')
    args[1][1] = upper(args[1].substr(1, 1))[0];
  return args;
}

std::string slurp(const std::string& name) {
  std::string text;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// A merged netlist without its PROG header line, the one place that holds the
// time of the run.
std::string without_header(const std::string& text) {
  std::size_t first = text.find('\n');
  std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos) return text;
  return text.substr(0, first + 1) + text.substr(second + 1);
}

// One whole run from a fresh state; its exit code.
int runonce(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // As main runs it (a run of its own): every stop turned into its exit code, the report finished.
  int code = runprogram(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}

// The file the run writes its netlist to (".qel" added when the name has no
// extension), or the empty text with -f.
std::string output_of(const std::uint8_t* ctl) {
  if (ctl[0] & 0x10) return "";
  std::string out = outnames[ctl[1] & 7];
  return has_extension(out) ? out : out + ".qel";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::setup_args(argc, argv);
  workdir = make_workdir();
  // To look at the files of an input: TORVASK_FUZZ_KEEP=1 fuzz_run INPUT
  keep = std::getenv("TORVASK_FUZZ_KEEP") != nullptr;
  if (keep) {
    std::fprintf(stderr, "fuzz_run: the files stay in %s\n", workdir.c_str());
    return 0;
  }
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(workdir, ec);
  });
  return 0;
}

// Whether a netlist holds a number printed as "inf" or "nan" (a field value,
// not part of a name).
static bool holds_infinite_value(const std::string& text) {
  for (const char* word : {"inf", "nan"}) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      char before = at > 0 ? text[at - 1] : ' ';
      char after = at + 3 < text.size() ? text[at + 3] : '\n';
      bool starts = before == ' ' || before == '=' || before == '-' || before == ':';
      bool ends = after == '\n' || after == ',' || after == ' ' || after == ':' || after == 'n';
      if (starts && ends) return true;
    }
  }
  return false;
}

// Whether two SYM, EXT or SIG records of a netlist carry the same name (letter
// case aside). Instances of one name in one file get the same prefix, and no
// collision test follows prefixing, so such a merge need not read back.
static bool holds_duplicate_names(const std::string& text) {
  std::set<std::string> seen;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 5, "SYM, ") != 0 && line.compare(0, 5, "EXT, ") != 0 &&
        line.compare(0, 5, "SIG, ") != 0)
      continue;
    std::string name = line.substr(5, line.find(',', 5) - 5);
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!seen.insert(line.substr(0, 3) + name).second) return true;
  }
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::vector<netfile> files =
      split_files(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
  if (chdir(workdir.c_str()) != 0) std::abort();
  clean_workdir();
  if (make_tree(data, files)) {
    std::vector<std::string> args = arguments(data);
    if (data[2] & 0x40) setenv("ALOC_CHECK", "1", 1);
    if (data[2] & 0x80) setenv("XMEM_CHECK", "1", 1);
    std::vector<std::string> one = args;
    one.insert(one.begin() + 1, "--threads=1");
    int code = runonce(one);
    unsetenv("ALOC_CHECK");
    unsetenv("XMEM_CHECK");
    std::string merged = code == 0 ? output_of(data) : "";
    if (!merged.empty() && fs::is_regular_file(merged)) {
      // The same input merged again from scratch, on four threads, gives the
      // same netlist.
      std::string first = without_header(slurp(merged));
      clean_workdir();
      if (!make_tree(data, files)) std::abort();
      std::vector<std::string> four = args;
      four.insert(four.begin() + 1, "--threads=4");
      if (runonce(four) != 0 || without_header(slurp(merged)) != first) {
        std::fprintf(stderr, "fuzz_run: a second merge of the same files differs\n");
        __builtin_trap();
      }
      // A merged netlist reads back: merging it again on its own stops on no
      // netlist error. A value beyond the range of its field is written as
      // printf writes an infinite value, which the number check of the reader
      // refuses; such a netlist is not read back, nor one whose names collide.
      if (!holds_infinite_value(first) && !holds_duplicate_names(first)) {
        std::error_code ec;
        fs::create_directory(again_dir, ec);
        fs::copy_file(merged, std::string(again_dir) + "/merged.qel", ec);
        if (chdir(again_dir) != 0) std::abort();
        int again = runonce({"torvask", "merged", "second"});
        if (chdir(workdir.c_str()) != 0) std::abort();
        if (again == 6 || again == 7) {
          std::fprintf(stderr, "fuzz_run: the merged netlist %s does not read back\n",
                       merged.c_str());
          __builtin_trap();
        }
      }
    }
  }
  if (!keep) clean_workdir();
  if (chdir(fuzz::start_dir().c_str()) != 0) std::abort();
  return 0;
}
