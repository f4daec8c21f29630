// Writes a seeded design of one of three shapes for timing whole runs and for
// comparing two builds byte for byte.
//
//   gen_shapes SHAPE NSYMS SEED DIR [knob=value ...]
//
// SHAPE is flat (one file), wide (a top with K instances of one cell) or deep
// (L levels with a fan-out of 4, every level holding primitives too). The top
// netlist is always DIR/top.qel. The same arguments always give the same bytes.
//
// Knobs: cell=N (symbols of the wide cell, default 1000), levels=L (deep
// levels, default 6 below 1M symbols, else 8), trouble=1 (add a missing
// sub-netlist, signal-property and LOC conflicts across a binding, and
// duplicate names), pad=N (primary inputs of the top, default 16).
//
// Besides the netlists it writes DIR/files.txt (every input file with the
// number of times a run reads it, for the floor) and prints the number of
// flattened primitive symbols.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// splitmix64: the same stream on every platform and library.
struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  uint64_t below(uint64_t n) { return n ? next() % n : 0; }
  bool pct(unsigned p) { return below(1000) < p * 10; }
  bool permille(unsigned p) { return below(1000) < p; }
};

// Ports every cell shares, so that one instance record fits every level.
constexpr int kInPorts = 8;
constexpr int kOutPorts = 4;

struct Knobs {
  long cell = 1000;
  int levels = 0;
  bool trouble = false;
  int pads = 16;
};

// The design under construction: file name -> times read.
struct Design {
  std::string dir;
  std::map<std::string, long> reads;
  long prims = 0;
};

void save(const Design& d, const std::string& file, const std::string& text) {
  std::string path = d.dir + "/" + file;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Which side of the planted trouble a network holds: the upper side has the
// signals that the first instance binds to the lower side's ports.
enum class Trouble { none, upper, lower };

// A child cell instantiated by a network.
struct Child {
  std::string type;  // as written on the SYM record
  std::string file;  // the file it resolves to (lower case)
  long count = 0;
};

// Writes one network: primitives on a pool of signals, the child instances,
// the ports (or pads at the top) and the signal records.
class NetWriter {
 public:
  NetWriter(Rng& rng, bool top, long nprims, const Knobs& k)
      : rng_(rng), top_(top), nprims_(nprims), knobs_(k) {}

  std::string write(const std::vector<Child>& children, Trouble trouble);

 private:
  std::string signame(long j);
  void makepool(long nsigs);
  const std::string& ref(long j);
  long anysig() { return static_cast<long>(rng_.below(names_.size())); }
  long driven() { return drivers_.empty() ? anysig() : take_driver(); }
  long take_driver() {
    long j = drivers_.back();
    drivers_.pop_back();
    return j;
  }
  std::string symname(long i);
  std::string delay();
  std::string pinflags(bool clock);
  void pin(const char* name, char dir, long sig, bool clock = false);
  void prim(long i);
  void instance(const Child& c, long i, bool trouble_pins);
  void bus_record();
  void sig_records();
  void ports();

  Rng& rng_;
  bool top_;
  long nprims_;
  const Knobs& knobs_;
  std::string out_;
  std::string ref_;
  std::vector<std::string> names_;
  std::vector<long> drivers_;  // signals not yet driven, in shuffled order
  long bus_first_ = 0;
  int bus_width_ = 16;
  long model_ids_ = 0;
};

// Names of every form a real design uses; the index j keeps them unique.
std::string NetWriter::signame(long j) {
  unsigned r = static_cast<unsigned>(rng_.below(1000));
  std::string n = std::to_string(j);
  if (r < 560) return "N" + n;
  if (r < 660) return "D<" + n + ">";
  if (r < 800) return "Alu_" + n + ".Sum-" + std::to_string(j % 7);
  if (r < 900) return "ctl" + std::to_string(j % 13) + "_q" + n;
  if (r < 998) return "n$" + n + "/Bit" + std::to_string(j % 32);
  // a long name, 100 to 2000 characters
  std::string s = "LongNet_";
  size_t len = 100 + rng_.below(1901);
  while (s.size() + n.size() < len) s += "seg" + std::to_string(s.size() % 97) + "_";
  return s + n;
}

// Ports come first (their names are fixed), then the bus members, then the
// rest; every signal but the inputs gets a driver.
void NetWriter::makepool(long nsigs) {
  if (top_) {
    for (int p = 0; p < knobs_.pads; ++p) names_.push_back("PAD" + std::to_string(p));
  } else {
    for (int p = 0; p < kInPorts; ++p) names_.push_back("A" + std::to_string(p));
    for (int p = 0; p < kOutPorts; ++p) names_.push_back("Y" + std::to_string(p));
    names_.push_back("CK");
    names_.push_back("sel_int.q");  // bound to pin SEL by a PIN= alias
  }
  names_.push_back("VCC");
  names_.push_back("GND");
  bus_first_ = static_cast<long>(names_.size());
  for (int b = 0; b < bus_width_; ++b) names_.push_back("DB<" + std::to_string(b) + ">");
  long fixed = static_cast<long>(names_.size());
  for (long j = fixed; j < nsigs; ++j) names_.push_back(signame(j));
  // drivers: outputs, bus members and everything else except inputs and power
  long first = top_ ? bus_first_ : kInPorts;
  for (long j = first; j < static_cast<long>(names_.size()); ++j)
    if (names_[j] != "VCC" && names_[j] != "GND" && names_[j] != "CK") drivers_.push_back(j);
  for (size_t i = drivers_.size(); i > 1; --i) std::swap(drivers_[i - 1], drivers_[rng_.below(i)]);
}

// A reference to signal j; now and then in other letter case (the same signal).
const std::string& NetWriter::ref(long j) {
  ref_ = names_[j];
  if (rng_.pct(8)) {
    for (char& c : ref_) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + 32);
    }
  }
  return ref_;
}

std::string NetWriter::symname(long i) {
  switch (i % 4) {
    case 0: return "U" + std::to_string(i);
    case 1: return "ff_" + std::to_string(i) + ".r";
    case 2: return "G" + std::to_string(i);
    default: return "$I" + std::to_string(i);
  }
}

std::string NetWriter::delay() {
  unsigned r = static_cast<unsigned>(rng_.below(100));
  if (r < 10) return "1.5:2";
  if (r < 15) return std::to_string(1 + rng_.below(9));
  return "";
}

std::string NetWriter::pinflags(bool clock) {
  std::string f;
  if (rng_.pct(4)) f += ", INV";
  if (rng_.pct(2)) f += ", P";
  if (clock && rng_.pct(10)) f += ", K";
  return f;
}

void NetWriter::pin(const char* name, char dir, long sig, bool clock) {
  out_ += "PIN, ";
  out_ += name;
  out_ += ", ";
  out_ += dir;
  out_ += ", ";
  out_ += ref(sig);
  std::string d = delay();
  std::string f = pinflags(clock);
  if (!d.empty() || !f.empty()) out_ += ", " + d + f;
  out_ += '\n';
}

// The clock: PAD0 at the top, the port CK in a cell.
long clock_of(bool top) { return top ? 0 : kInPorts + kOutPorts; }

void NetWriter::prim(long i) {
  unsigned r = static_cast<unsigned>(rng_.below(100));
  std::string name = symname(i);
  long clk = clock_of(top_);
  if (r < 35) {
    out_ += "SYM, " + name + ", DFF";
    if (rng_.pct(30)) out_ += rng_.pct(50) ? ", INIT=R" : ", INIT=S";
    if (rng_.pct(10)) out_ += ", BLKNM=blk" + std::to_string(i % 101);
    out_ += '\n';
    pin("D", 'I', anysig());
    pin("C", 'I', clk, true);
    if (rng_.pct(10)) pin("RD", 'I', anysig());
    pin("Q", 'O', driven());
  } else if (r < 80) {
    static const char* gates[] = {"AND", "NAND", "OR", "NOR", "XOR", "XNOR", "BUF", "INV"};
    const char* g = gates[rng_.below(8)];
    out_ += "SYM, " + name + ", " + g + "\n";
    if (g[0] == 'B' || g[0] == 'I') {
      pin("I", 'I', anysig());
    } else {
      int n = 2 + static_cast<int>(rng_.below(3));
      for (int k = 0; k < n; ++k) {
        std::string pn = "I" + std::to_string(k);
        pin(pn.c_str(), 'I',
            rng_.pct(3) ? (rng_.pct(50) ? bus_first_ - 2 : bus_first_ - 1) : anysig());
      }
    }
    pin("O", 'O', driven());
  } else if (r < 93) {
    out_ += "SYM, " + name + ", CLB";
    if (rng_.pct(20))
      out_ += ", LOC=R" + std::to_string(1 + i % 14) + "C" + std::to_string(1 + (i / 14) % 14);
    out_ += '\n';
    pin("F1", 'I', anysig());
    pin("F2", 'I', anysig());
    pin("F3", 'I', anysig());
    pin("K", 'I', clk, true);
    pin("X", 'O', driven());
    if (rng_.pct(60)) pin("Y", 'O', driven());
    out_ += "CFG, Base FG\nCFG, F:F1:F2:F3\nCFG, Equate F = F1*F2+F3\n";
    if (rng_.pct(5)) {
      std::string m = std::to_string(model_ids_++);
      long a = anysig();  // one draw per statement: the order of draws is fixed
      long b = anysig();
      out_ += "MODEL\nSYM, M" + m + ", AND\nPIN, I0, I, " + names_[a] + "\nPIN, I1, I, " +
              names_[b] + "\nPIN, O, O, mx" + m + "\nEND\nENDMOD\n";
    }
  } else {
    out_ += "SYM, " + name + ", TBUF\n";
    pin("I", 'I', anysig());
    pin("T", 'I', anysig());
    pin("O", 'O', driven());
  }
  if (rng_.pct(3)) out_ += "PWR, 1, VCC\n";
  out_ += "END\n";
}

// One instance of a child cell: its input ports on signals of this network,
// its outputs driving signals of this network, the alias pin SEL.
void NetWriter::instance(const Child& c, long i, bool trouble_pins) {
  out_ += "SYM, X" + std::to_string(i) + ", " + c.type;
  if (rng_.pct(10)) out_ += ", FILE=" + c.file;
  out_ += '\n';
  for (int p = 0; p < kInPorts; ++p) {
    long s = anysig();
    if (trouble_pins && p == 2) s = static_cast<long>(names_.size()) - 2;  // TRB_N
    if (trouble_pins && p == 3) s = static_cast<long>(names_.size()) - 1;  // TRB_L
    out_ += "PIN, A" + std::to_string(p) + ", I, " + ref(s) + "\n";
  }
  for (int p = 0; p < kOutPorts; ++p)
    out_ += "PIN, Y" + std::to_string(p) + ", O, " + ref(driven()) + "\n";
  out_ += "PIN, CK, I, " + ref(clock_of(top_)) + "\n";
  out_ += "PIN, SEL, I, " + ref(anysig()) + "\nEND\n";
}

void NetWriter::bus_record() {
  out_ += "BUS, DB";
  for (int b = 0; b < bus_width_; ++b) out_ += ", " + std::to_string(b);
  out_ += '\n';
}

void NetWriter::sig_records() {
  long n = static_cast<long>(names_.size());
  for (long j = bus_first_; j < n; j += 1 + static_cast<long>(rng_.below(80))) {
    out_ += "SIG, " + names_[j];
    unsigned r = static_cast<unsigned>(rng_.below(100));
    if (r < 30)
      out_ += ", C";
    else if (r < 45)
      out_ += ", N";
    if (rng_.pct(15)) out_ += ", L";
    if (rng_.pct(10)) out_ += ", X";
    if (rng_.pct(10)) out_ += ", S";
    if (rng_.pct(30)) out_ += ", W=" + std::to_string(1 + rng_.below(5));
    if (rng_.pct(10)) out_ += ", SC=2.5";
    if (rng_.pct(5)) out_ += ",=note" + std::to_string(j % 17);
    out_ += '\n';
  }
}

void NetWriter::ports() {
  if (top_) {
    for (int p = 0; p < knobs_.pads; ++p) {
      std::string pn = "P" + std::to_string(2 + p);
      out_ += "EXT, PAD" + std::to_string(p) + ", I, " + pn;
      if (p % 2 == 0) out_ += ", LOC=" + pn;
      if (p == 0) out_ += ", FAST";
      out_ += '\n';
    }
    for (int p = 0; p < 4; ++p)
      out_ += "EXT, " + names_[bus_first_ + p] + ", O, P" + std::to_string(40 + p) + "\n";
  } else {
    for (int p = 0; p < kInPorts; ++p) {
      out_ += "EXT, A" + std::to_string(p) + ", I,";
      if (p == 5) out_ += " , BLKNM=inb";
      out_ += '\n';
    }
    for (int p = 0; p < kOutPorts; ++p) out_ += "EXT, Y" + std::to_string(p) + ", O,\n";
    out_ += "EXT, CK, I,\nSIG, sel_int.q, PIN=SEL\n";
  }
  out_ += "PWR, 1, VCC\nPWR, 0, GND\n";
}

std::string NetWriter::write(const std::vector<Child>& children, Trouble side) {
  bool trouble = side == Trouble::upper;
  long ninst = 0;
  for (const Child& c : children) ninst += c.count;
  long nsigs = nprims_ + nprims_ / 2 + ninst * kOutPorts + 64;
  makepool(nsigs);
  if (trouble) {
    names_.push_back("TRB_N");
    names_.push_back("TRB_L");
  }
  out_ = "ZEBNET, 4\nPROG, GEN_SHAPES, 1.0\nPART, 4005PC84\n";
  // primitives and instances interleaved, so bindings hit signals in every state
  long total = nprims_ + ninst;
  long bus_at = static_cast<long>(rng_.below(static_cast<uint64_t>(total) + 1));
  size_t ci = 0;
  long left_in_child = children.empty() ? 0 : children[0].count;
  long pi = 0, ii = 0;
  for (long step = 0; step < total; ++step) {
    if (step == bus_at) bus_record();
    bool inst = ci < children.size() &&
                rng_.below(static_cast<uint64_t>(total - step)) < static_cast<uint64_t>(ninst - ii);
    if (inst) {
      instance(children[ci], ii, trouble && ii == 0);
      ++ii;
      if (--left_in_child == 0 && ++ci < children.size()) left_in_child = children[ci].count;
    } else {
      prim(pi++);
    }
  }
  if (bus_at == total) bus_record();
  if (top_) {
    // pads through input buffers, every fourth through an I/O block
    for (int p = 1; p < knobs_.pads; ++p) {
      std::string n = std::to_string(p);
      if (p % 4 == 1)  // an I/O block whose model names its pad
        out_ += "SYM, IO" + n + ", IOB\nPIN, I, O, " + names_[driven()] + "\nMODEL\nSYM, MB" + n +
                ", IBUF\nPIN, I, I, PAD" + n + "\nPIN, O, O, mo" + n + "\nEND\nENDMOD\nEND\n";
      else
        out_ += "SYM, IB" + n + ", IBUF\nPIN, I, I, PAD" + n + "\nPIN, O, O, " + names_[driven()] +
                "\nEND\n";
    }
    out_ += "SYM, CKB, BUFGS\nPIN, I, I, PAD0\nPIN, O, O, " + names_[driven()] + "\nEND\n";
    nprims_ += knobs_.pads;
  }
  if (trouble) {
    out_ += "SIG, TRB_N, N\nEXT, TRB_L, I, , LOC=T\n";
    if (top_) out_ += "EXT, PAD2, I, P4, LOC=P9\n";  // a second LOC on one signal
    out_ += "SYM, " + symname(0) + ", BUF\nPIN, I, I, " + names_[anysig()] +
            "\nPIN, O, O, dup_out\nEND\n";
    out_ += "SYM, XM, NOSUCHCELL\nPIN, A0, I, " + names_[anysig()] + "\nEND\n";
    ++nprims_;
  }
  sig_records();
  ports();
  // the lower side: a critical port, a prohibited side and a power port that
  // the upper side contradicts
  if (side == Trouble::lower) out_ += "SIG, A2, C\nEXT, A3, I, , LOC<>T\nPWR, 1, A4\n";
  out_ += "EOF\n";
  return out_;
}

// Writes the cell of a wide or deep design.
std::string cell_text(Rng& rng, long nprims, const Knobs& k, const std::vector<Child>& children,
                      bool trouble) {
  NetWriter w(rng, false, nprims, k);
  return w.write(children, trouble ? Trouble::lower : Trouble::none);
}

long pow4(int n) {
  long r = 1;
  while (n-- > 0) r *= 4;
  return r;
}

int usage(const char* p) {
  std::fprintf(stderr,
               "usage: %s flat|wide|deep NSYMS SEED DIR [cell=N] [levels=L] [trouble=1] [pads=N]\n",
               p);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage(argv[0]);
  std::string shape = argv[1];
  long nsyms = std::atol(argv[2]);
  Rng rng{std::strtoull(argv[3], nullptr, 10) * 0x2545f4914f6cdd1dULL + 1};
  Design d;
  d.dir = argv[4];
  Knobs k;
  for (int i = 5; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strncmp(a, "cell=", 5))
      k.cell = std::atol(a + 5);
    else if (!std::strncmp(a, "levels=", 7))
      k.levels = std::atoi(a + 7);
    else if (!std::strncmp(a, "trouble=", 8))
      k.trouble = std::atoi(a + 8) != 0;
    else if (!std::strncmp(a, "pads=", 5))
      k.pads = std::atoi(a + 5);
    else
      return usage(argv[0]);
  }
  if (nsyms < 1 || k.cell < 1 || k.pads < 3) return usage(argv[0]);
  if (k.levels == 0) k.levels = nsyms < 1000000 ? 6 : 8;

  if (shape == "flat") {
    NetWriter top(rng, true, nsyms, k);
    save(d, "top.qel", top.write({}, k.trouble ? Trouble::upper : Trouble::none));
    d.reads["top.qel"] = 1;
    d.prims = nsyms + k.pads + (k.trouble ? 1 : 0);
  } else if (shape == "wide") {
    long inst = nsyms / k.cell > 0 ? nsyms / k.cell : 1;
    std::vector<Child> ch{{"CELL1K", "cell1k.qel", inst}};
    NetWriter top(rng, true, 50, k);
    save(d, "top.qel", top.write(ch, k.trouble ? Trouble::upper : Trouble::none));
    save(d, "cell1k.qel", cell_text(rng, k.cell, k, {}, k.trouble));
    d.reads["top.qel"] = 1;
    d.reads["cell1k.qel"] = inst;
    d.prims = 50 + k.pads + (k.trouble ? 1 : 0) + inst * k.cell;
  } else if (shape == "deep") {
    if (k.levels < 2) return usage(argv[0]);
    long nets = (pow4(k.levels) - 1) / 3;
    long per = nsyms / nets > 0 ? nsyms / nets : 1;
    NetWriter top(rng, true, per, k);
    std::vector<Child> ch{{"LVL1", "lvl1.qel", 4}};
    save(d, "top.qel", top.write(ch, k.trouble ? Trouble::upper : Trouble::none));
    d.reads["top.qel"] = 1;
    d.prims = per + k.pads + (k.trouble ? 1 : 0);
    for (int lv = 1; lv < k.levels; ++lv) {
      std::vector<Child> below;
      if (lv + 1 < k.levels)
        below.push_back(
            {"LVL" + std::to_string(lv + 1), "lvl" + std::to_string(lv + 1) + ".qel", 4});
      std::string file = "lvl" + std::to_string(lv) + ".qel";
      save(d, file, cell_text(rng, per, k, below, k.trouble && lv == 1));
      d.reads[file] = pow4(lv);
      d.prims += pow4(lv) * per;
    }
  } else {
    return usage(argv[0]);
  }
  std::string list;
  for (const auto& [file, n] : d.reads) list += std::to_string(n) + " " + file + "\n";
  save(d, "files.txt", list);
  std::printf("%ld\n", d.prims);
  return 0;
}
