// Part families: the primitive libraries, part-type choice and its errors.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "common/testutil.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/setpart.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::exit_code_of;
using test::RunTest;
using test::stdout_of;

// Expected contents of one primitive library. The names are joined by single spaces in row order
// because the test rebuilds the same string from the table and compares the two whole, so a moved,
// missing or extra row shows up as a mismatch.
struct Library {
  const prim* rows;
  int count;
  const char* names;  // row names in row order
};

const Library libraries[] = {
    {prims2, 26,
     "DFF DLAT BUF INV AND NAND OR NOR XOR XNOR IBUF OBUF OBUFZ OBUFT TBUF INFF OSC ACLK GCLK CLB "
     "IOB CLBMAP IOBMAP EQN TIMESPEC MACRO"},
    {prims3, 30,
     "DFF BUF INV AND NAND OR NOR XOR XNOR TBUF PULLUP IBUF OBUF OBUFZ OBUFT INFF INLAT OUTFF "
     "OUTFFZ OUTFFT EQN OSC ACLK GCLK IOB CLB IOBMAP CLBMAP TIMESPEC MACRO"},
    {prims4, 47,
     "DFF BUF INV AND NAND OR NOR XOR XNOR TBUF PULLUP IBUF OBUF OBUFT INFF INREG INLAT OUTFF "
     "OUTFFT IOB CLB MACRO RAM ROM WAND WORAND PULLDOWN BUFGP BUFGS EQN BITCFG CARRY OSC4 BSCAN "
     "RDBK RDCLK STARTUP TDI TMS TCK MD0 MD2 TDO MD1 FMAP HMAP TIMESPEC"},
};

// Kind of every type name, as the kind-code list gives them.
std::map<std::string, int> kindsbyname() {
  // The index of each group is its kind code, so the order matters: RAM and ROM sit at 14 and
  // TIMESPEC at 24. The empty entry at 0 keeps the codes starting at 1. A new group also needs the
  // loop bound below raised, or its names never reach the map.
  const char* const groups[] = {
      "",
      "BUF INV AND NAND OR NOR XOR XNOR",
      "DFF DLAT",
      "INFF INLAT INREG OUTFF OUTFFZ OUTFFT",
      "IBUF OBUF OBUFZ OBUFT",
      "OSC OSC4",
      "ACLK GCLK",
      "CLB",
      "IOB",
      "TBUF",
      "PULLUP",
      "CLBMAP",
      "IOBMAP",
      "MACRO",
      "RAM ROM",
      "WAND WORAND",
      "PULLDOWN",
      "BUFGP BUFGS",
      "EQN",
      "BITCFG",
      "CARRY",
      "BSCAN RDBK RDCLK STARTUP TDI TMS TCK MD0 MD1 MD2 TDO",
      "FMAP",
      "HMAP",
      "TIMESPEC",
  };
  std::map<std::string, int> m;
  for (int kind = 1; kind <= 24; ++kind) {
    std::string g = groups[kind];
    size_t at = 0;
    while (at < g.size()) {
      size_t sp = g.find(' ', at);
      // The last name of a group has no space after it, so the end of the string stands in for
      // one. For "RAM ROM" the first pass takes 0 to 3 and moves to 4; the second finds no space,
      // takes 4 to 7, and at becomes 8, which ends the loop.
      if (sp == std::string::npos) sp = g.size();
      m[g.substr(at, sp - at)] = kind;
      at = sp + 1;
    }
  }
  return m;
}

using PartLibrary = RunTest;

TEST_F(PartLibrary, RowsAgreeWithTheKindCodesAndGateFunctions) {
  std::map<std::string, int> kinds = kindsbyname();
  // A gate and its inverting partner share one function code; the inversion is checked separately
  // through the flag with value 2. Names absent from this map are expected to have code 0.
  const std::map<std::string, int> gatefn = {{"BUF", 1}, {"INV", 1}, {"AND", 2}, {"NAND", 2},
                                             {"OR", 3},  {"NOR", 3}, {"XOR", 4}, {"XNOR", 4}};
  for (const Library& lib : libraries) {
    std::string names;
    for (int i = 0; i < lib.count; ++i) {
      const prim& p = lib.rows[i];
      names += (i ? " " : "") + std::string(p.name);
      // This has to be an ASSERT: indexing kinds with an unknown name on the next line would
      // quietly insert it with kind 0.
      ASSERT_TRUE(kinds.count(p.name)) << p.name;
      EXPECT_EQ(p.kind, kinds[p.name]) << p.name;
      const std::string name = p.name;
      bool inverts = name == "INV" || name == "NAND" || name == "NOR" || name == "XNOR";
      EXPECT_EQ((p.flags & 2) != 0, inverts) << p.name;
      auto fn = gatefn.find(p.name);
      EXPECT_EQ(p.gatefn, fn == gatefn.end() ? 0 : fn->second) << p.name;
      // Only I/O primitives (and the pull resistors) name a pad pin.
      if (p.padpin) {
        // The check runs one way only: a row of one of these kinds may still have no pad pin.
        EXPECT_TRUE(
            kindin(p.kind, {KIND_IOREG, KIND_IOBUF, KIND_CLKBUF, KIND_PULLUP, KIND_PULLDOWN}))
            << p.name;
      }
    }
    EXPECT_EQ(names, lib.names);
  }
}

TEST_F(PartLibrary, SelectedRowDetails) {
  // Spot checks by row index, so inserting a row in a library shifts the later entries here. An
  // empty pin list and a null one are different expectations: row 30 of prims4 has empty strings,
  // row 46 has null pointers.
  struct Row {
    const prim* lib;
    int row;
    int flags;
    const char* inputs;
    const char* outputs;
    const char* padpin;
  } rows[] = {
      {prims2, 1, 1, "D -L SD RD GR", "Q", nullptr},
      {prims2, 12, 4, "I T", "O", "O"},
      {prims2, 14, 0, "I T", "O", nullptr},
      {prims2, 16, 0, "", "O", nullptr},
      {prims3, 9, 4, "I T", "O", nullptr},
      {prims3, 12, 0, "-I", "-O", "O"},
      {prims3, 17, 0, "-D -C GR", "Q", "Q"},
      {prims3, 22, 0, "I", "O", "I"},
      {prims3, 25, 0, "A B C D E K EC CE DI RD R", "X Y", nullptr},
      {prims4, 16, 1, "D -L GSR", "Q O", "D"},
      {prims4, 19, 0, "O T -IK -OK", "I Q QM", nullptr},
      {prims4, 30, 0, "", "", nullptr},
      {prims4, 36, 0, "GSR GTS CLK", "Q2 Q3 Q1Q4 DONEIN", nullptr},
      {prims4, 46, 0, nullptr, nullptr, nullptr},
  };
  // Nullness is compared first, so a null never equals an empty string and the std::string is
  // built only when both pointers are set.
  auto same = [](const char* a, const char* b) {
    return (a == nullptr) == (b == nullptr) && (!a || std::string(a) == b);
  };
  for (const Row& r : rows) {
    const prim& p = r.lib[r.row];
    EXPECT_EQ(p.flags, r.flags) << p.name;
    EXPECT_TRUE(same(p.inputs, r.inputs)) << p.name;
    EXPECT_TRUE(same(p.outputs, r.outputs)) << p.name;
    EXPECT_TRUE(same(p.padpin, r.padpin)) << p.name;
  }
}

TEST_F(PartLibrary, LookupsTakeTheFirstMatchingRowIgnoringCase) {
  network* net = initnetwork(nullptr);
  struct Case {
    const char* part;
    const char* type;
    int row;
  } cases[] = {
      {"2018", "dff", 0}, {"2018", "DLAT", 1},   {"2018", "INREG", -1}, {"2018", "Macro", 25},
      {"3020", "dff", 0}, {"3020", "DLAT", -1},  {"3020", "RAM", -1},   {"3020", "clbmap", 27},
      {"4005", "dff", 0}, {"4005", "inreg", 15}, {"4005", "MD1", 43},   {"4005", "ADDER8", -1},
  };
  for (const Case& c : cases) {
    globalpart() = nullptr;  // no part chosen yet
    // One network serves all the cases, so its family is cleared together with the run's part
    // type; otherwise a case would start with the family of the one before.
    net->family = 0;
    setpart(net, c.part);
    // The row depends on the library the part selects: INREG is row 15 for 4005 but gives -1 for
    // 2018, which has no such row.
    EXPECT_EQ(symtype(net, c.type), c.row) << c.part << " " << c.type;
  }
  // This relies on the last case above having left the 4005 library selected, where row 43 is MD1
  // of kind 21. Negative rows come back unchanged, so a failed lookup can be passed straight on.
  EXPECT_EQ(primkind(43), 21);
  EXPECT_EQ(primkind(-1), -1);
  EXPECT_EQ(primkind(-5), -5);

  EXPECT_EQ(maptype("plo"), 3);
  EXPECT_EQ(maptype("PUC"), 0);
  EXPECT_EQ(maptype("Puo"), 2);
  EXPECT_EQ(maptype("PXX"), -1);
  EXPECT_EQ(maptype(nullptr), -1);
}

using PartType = RunTest;

TEST_F(PartType, FirstValidPartTypeChoosesTheFamilyForTheRun) {
  network* top = initnetwork(nullptr);
  network* sub = initnetwork(nullptr);
  // The test needs a run with no part type yet. A null part then leaves that state as it was, with
  // no error.
  EXPECT_EQ(prims(), nullptr);
  setpart(top, nullptr);
  EXPECT_EQ(globalpart(), nullptr);

  std::string out = stdout_of([&] {
    setpart(top, "4005PC84");
    setpart(top, "4010");  // same family: the network keeps its part type
    setpart(sub, "4003");
  });
  EXPECT_EQ(out, "");
  EXPECT_STREQ(globalpart(), "4005PC84");
  EXPECT_EQ(prims(), prims4);
  EXPECT_EQ(numprim(), 47);
  EXPECT_STREQ(top->parttype, "4005PC84");
  EXPECT_EQ(top->family, 4);
  EXPECT_STREQ(sub->parttype, "4003");
  EXPECT_EQ(sub->family, 4);

  // A wrong first character is taken silently once a part type is known.
  network* other = initnetwork(nullptr);
  // The network receives the run's part type and family, not the text passed in. The same kind of
  // bad text ends the run when it comes first, as InvalidFirstPartTypeEndsTheRun shows.
  setpart(other, "X99");
  EXPECT_STREQ(other->parttype, "4005PC84");
  EXPECT_EQ(other->family, 4);
}

// The family code is not the leading digit of the part: 2064 gives 1, 3020 gives 2 and 4005 gives
// 4.
TEST_F(PartType, FamilyCodes) {
  struct Case {
    const char* part;
    const prim* lib;
    int count;
    int family;
  } cases[] = {{"2064", prims2, 26, 1}, {"3020", prims3, 30, 2}, {"4005", prims4, 47, 4}};
  for (const Case& c : cases) {
    globalpart() = nullptr;  // no part chosen yet
    network* net = initnetwork(nullptr);
    setpart(net, c.part);
    EXPECT_EQ(prims(), c.lib);
    EXPECT_EQ(numprim(), c.count);
    EXPECT_EQ(net->family, c.family);
  }
}

// Runs fn with the report open on a scratch file; returns the exit code and
// fills what standard output and the report received.
int withreport(const std::function<void()>& fn, std::string* out, std::string* report) {
  std::string path = test::scratch_dir() + "/run.mrg";
  rptfp() = std::fopen(path.c_str(), "w");
  int code = 0;
  *out = stdout_of([&] { code = exit_code_of(fn); });
  // Closing flushes the buffered report text so that the file can be read back below, and the
  // pointer is then cleared so that later code does not write to a closed stream.
  std::fclose(rptfp());
  rptfp() = nullptr;
  *report = test::read_file(path);
  return code;
}

TEST_F(PartType, ConflictingFamiliesEndTheRun) {
  network* top = initnetwork(nullptr);
  network* sub = initnetwork(nullptr);
  setpart(top, "3020");
  std::string out, report;
  int code = withreport([&] { setpart(sub, "4005"); }, &out, &report);
  const char* want =
      "ERROR 271: Conflicting part types '3020' and '4005'.\n"
      "          Can't mix part families.\n";
  EXPECT_EQ(code, 7);
  EXPECT_EQ(out, want);
  EXPECT_EQ(report, want);
  EXPECT_EQ(errcnt(), 0);  // not counted
  // The conflict is found before the network is given a family, so the refused network keeps 0.
  EXPECT_EQ(sub->family, 0);
}

TEST_F(PartType, InvalidFirstPartTypeEndsTheRun) {
  network* top = initnetwork(nullptr);
  std::string out, report;
  int code = withreport([&] { setpart(top, "X3020"); }, &out, &report);
  const char* want =
      "ERROR 270: Invalid part type X3020. Please re-run using -p command line option.\n";
  EXPECT_EQ(code, 7);
  EXPECT_EQ(out, want);
  EXPECT_EQ(report, want);
  // The rejected text must not become the run's part type. The second call below depends on this:
  // with a part type known, a bad one would be accepted silently and error 270 would not appear
  // again.
  EXPECT_EQ(globalpart(), nullptr);

  // Before the report is open only standard output gets it.
  out = stdout_of([&] { code = exit_code_of([&] { setpart(top, ""); }); });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(out, "ERROR 270: Invalid part type . Please re-run using -p command line option.\n");
}

TEST_F(PartType, ReportOnStandardOutputGetsEachPieceRightAfterTheConsole) {
  network* top = initnetwork(nullptr);
  setpart(top, "2018");
  // Sending the report to the captured stream makes the order of the two writes visible in a
  // single string.
  rptfp() = stdout;
  std::string out = stdout_of([&] { exit_code_of([&] { setpart(top, "3020"); }); });
  // Only the pointer is reset; closing it here would close standard output itself.
  rptfp() = nullptr;
  const std::string first = "ERROR 271: Conflicting part types '2018' and '3020'.\n";
  const std::string second = "          Can't mix part families.\n";
  // The message goes out in two pieces, each to the console and then to the report. Writing the
  // whole message to one and then the other would give first, second, first, second instead.
  EXPECT_EQ(out, first + first + second + second);
}

TEST_F(PartType, SymbolBeforeAnyPartTypeEndsTheRun) {
  network* net = initnetwork(nullptr);
  qelfile* fp = qelfromtext("ZEBNET, 2\n\nSYM, U1, DFF\nEND\nEOF\n");
  int code = 0;
  std::string out = stdout_of([&] { code = exit_code_of([&] { readnet(net, fp); }); });
  qelclose(fp);
  EXPECT_EQ(code, 6);
  EXPECT_EQ(out,
            "ERROR 15 at line 3: Valid part type must be specified\n"
            "\tbefore netlist symbols can be read.\n");
  // Unlike the part type conflict, which exits with 7 and leaves the count at 0, this error is
  // counted and exits with 6.
  EXPECT_EQ(errcnt(), 1);
}

TEST_F(PartType, PartRecordOfAnotherFamilyInALaterFile) {
  network* top = initnetwork(nullptr);
  network* sub = initnetwork(nullptr);
  qelfile* a = qelfromtext("ZEBNET, 2\nPART, 3020\nEOF\n");
  qelfile* b = qelfromtext("ZEBNET, 2\n\nPART, 4005\nEOF\n");
  int code = 0;
  std::string out = stdout_of([&] {
    // The first file has to be read first, since its PART record fixes the family for the run. The
    // PART record in the second file then meets the same conflict check as a direct setpart call,
    // and the message carries no line number.
    EXPECT_EQ(readnet(top, a), 0);
    code = exit_code_of([&] { readnet(sub, b); });
  });
  qelclose(a);
  qelclose(b);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(out,
            "ERROR 271: Conflicting part types '3020' and '4005'.\n"
            "          Can't mix part families.\n");
}

}  // namespace
}  // namespace torvask
