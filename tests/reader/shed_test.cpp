// A big netlist that the reader alone holds gives the memory of its scanned
// part back while it is read: every field, line number and message stays
// what a text that is also held elsewhere (and so kept whole) gives.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/testutil.h"
#include "reader/netparse.h"

namespace torvask {
namespace {

using Shed = test::RunTest;

// Tens of megabytes of records of every shape the scanner meets: long and
// short lines, CR line ends, tabs, a NUL, comments and blank lines.
std::string bigtext() {
  std::string t = "ZEBNET, 4\nPART, 4005PC84\n";
  std::uint32_t r = 12345;
  for (int i = 0; t.size() < (std::size_t(24) << 20); ++i) {
    r = r * 1103515245u + 12345u;
    const std::string n = std::to_string(i);
    switch (r >> 28) {
      case 0: t += "SYM, U" + n + ", AND, INIT=R, LOC=CLB_R" + n + "C1\r\n"; break;
      case 1: t += "PIN, I0, I, N" + n + ", 1.5:2, INV\n"; break;
      case 2: t += "SIG, D<" + n + ">, C, W=3\n\n"; break;
      case 3: t += "EXT, P" + n + ", I, P" + n + ", LOC=P12\t, FAST\n"; break;
      case 4: t += "CFG, F:A" + n + ":B\n"; break;
      case 5:
        t += "SIG, " + std::string(3000 + r % 500, 'L') + n + "\n";  // a line over a page long
        break;
      case 6: t += std::string("PIN, x\0y, O, Q", 14) + n + "\n"; break;
      default: t += "PIN, O, O, Q" + n + "\nEND\n"; break;
    }
  }
  return t + "EOF\n";
}

// Every record's code, first fields and line, folded into one number.
std::uint64_t transcript(qelfile* fp, long* records) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  scanner_start(fp);
  *records = 0;
  while (nextrec(fp) != -1) {
    qelshed(fp);  // as the reader does after each record
    mix(std::to_string(rectype(fp)) + " " + std::to_string(fp->linenum));
    for (int k = 0; k < 4; ++k) {
      const char* f = nextfield(fp);
      mix(f ? f : "(end of record)");
    }
    ++*records;
  }
  return h;
}

TEST_F(Shed, ScanningGivesTheSameRecordsWhetherTheTextIsGivenBackOrKept) {
  const std::string text = bigtext();
  long alone_records = 0, kept_records = 0;
  std::uint64_t alone = 0, kept = 0;
  std::string printed_alone = test::stdout_of([&] {
    qelfile* fp = qelfromtext(text.data(), text.size());
    alone = transcript(fp, &alone_records);
    qelclose(fp);
  });
  std::string printed_kept = test::stdout_of([&] {
    qelfile* fp = qelfromtext(text.data(), text.size());
    qeltext* held = fp->text;
    ++held->refs;  // held elsewhere too: nothing may be given back
    kept = transcript(fp, &kept_records);
    qelclose(fp);
    qelrelease(held);
  });
  EXPECT_GT(alone_records, 100000);
  EXPECT_EQ(alone_records, kept_records);
  EXPECT_EQ(alone, kept);
  EXPECT_EQ(printed_alone, printed_kept);
}

// The part given back is really gone from memory, and only that part.
TEST_F(Shed, TheScannedPartLeavesMemory) {
  const std::string text = bigtext();
  qelfile* fp = qelfromtext(text.data(), text.size());
  scanner_start(fp);
  while (fp->pos < text.size() / 2 && nextrec(fp) != -1) qelshed(fp);
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Count the resident pages of the text's first and second halves.
  auto resident = [&](std::size_t from, std::size_t to) {
    const std::uintptr_t a =
        (reinterpret_cast<std::uintptr_t>(fp->data) + from + page - 1) & ~(page - 1);
    const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(fp->data) + to) & ~(page - 1);
    std::string vec((b - a) / page, '\0');
    EXPECT_EQ(
        ::mincore(reinterpret_cast<void*>(a), b - a, reinterpret_cast<unsigned char*>(vec.data())),
        0);
    std::size_t n = 0;
    for (char c : vec) n += c & 1;
    return std::pair{n, vec.size()};
  };
  auto [gone, first] =
      resident(0, fp->shed > (std::size_t(1) << 20) ? fp->shed - (std::size_t(1) << 20) : 0);
  auto [ahead, second] = resident(text.size() / 2 + page, text.size() - page);
  EXPECT_GT(first, 1000u);
  EXPECT_LT(gone, first / 10);  // the scanned part is given back
  EXPECT_EQ(ahead, second);     // the rest is all there
  qelclose(fp);
}

}  // namespace
}  // namespace torvask
