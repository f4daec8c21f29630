/*
 * Runs readsub over small netlists written to a scratch directory, then checks the network tree it
 * links, the text it prints and its return value. Typically a test writes files, reads the top one
 * with readtop, calls expand to run readsub under captured standard output, and walks from
 * top->macros through rare().subnet. The fixture owns the shared state: the working directory, the
 * report stream behind rptfp() and the options passed to the reader. Names are resolved against
 * the working directory, so it must be changed before anything is opened.
 */
#include "merge/subnet.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "merge/hier.h"
#include "merge/netbuild.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"

namespace torvask {
namespace {

// Runs in a scratch directory, so that netlist names resolve there, with the
// report going to a temporary file.
class Subnet : public test::RunTest {
 protected:
  std::string dir;
  char oldcwd[PATH_MAX] = {};
  // Owned by the fixture; rptfp() only borrows it, so a test that replaces this stream must also
  // set rptfp() again.
  FILE* rpt = nullptr;
  options opts{};

  void SetUp() override {
    RunTest::SetUp();
    dir = test::scratch_dir();
    ASSERT_NE(getcwd(oldcwd, sizeof oldcwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    rpt = std::tmpfile();
    rptfp() = rpt;
  }
  void TearDown() override {
    // Cleared before the stream is closed, so rptfp() does not refer to a closed FILE while the
    // base class tears down.
    rptfp() = nullptr;
    if (rpt) std::fclose(rpt);
    if (chdir(oldcwd) != 0) ADD_FAILURE() << "cannot return to " << oldcwd;
    RunTest::TearDown();
  }
  // Adds the header records and the closing EOF, so body holds only the records between them. A
  // test that needs a bad header or no EOF has to call write_file itself.
  void file(const std::string& name, const std::string& body) {
    test::write_file(dir + "/" + name, "ZEBNET, 4\nPART, 4005\n" + body + "EOF\n");
  }
  // Returns everything written since the stream was created, not just the latest part. Reading
  // stops at end of file, where C lets writing resume without a seek, so the stream can still take
  // further report text.
  std::string report() {
    std::fflush(rpt);
    std::rewind(rpt);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, rpt)) > 0) out.append(buf, n);
    return out;
  }
  // Reads the top-level file as the driver does.
  network* readtop(const char* name) {
    network* top = nullptr;
    initnetwork(&top);
    qelfile* fp = nullptr;
    EXPECT_EQ(opennet(top, name, &fp, &opts), 0);
    // A failed open has already been recorded by the expectation above, which does not end the
    // test; the guard keeps the null file out of the scanner, and the caller gets an unread
    // network.
    if (!fp) return top;
    scanner_start(fp);
    EXPECT_EQ(readnet(top, fp), 0);
    movemac(top, MOVE_DEFINED);
    qelclose(fp);
    return top;
  }
  // readsub on the top network with standard output captured.
  int expand(network* top, std::string* out) {
    // Set inside the lambda by reference, because stdout_of returns the captured text and not the
    // result of readsub.
    int rc = 0;
    *out = test::stdout_of([&] { rc = readsub(&opts, top, nullptr); });
    return rc;
  }
};

// Body of a leaf netlist: its INV symbol leads to no further file, so expansion ends here. The
// depth-first test relies on that, since no other line may come between those of leaf.qel and
// other.qel.
const char* const cell = "SYM, G1, INV\nPIN, I, I, A\nPIN, O, O, Y\nEND\n";

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(Subnet, TwoInstancesOfOneCellGetTwoNetworks) {
  file("cell.qel", cell);
  file("top.qel",
       "SYM, U1, CELL\nPIN, A, I, IN1\nEND\n"
       "SYM, U2, CELL\nPIN, A, I, IN2\nEND\n");
  std::string out;
  network* top = nullptr;
  // The output of reading the top file is dropped, so out later holds only what the expansion
  // prints.
  test::stdout_of([&] { top = readtop("top.qel"); });
  ASSERT_EQ(expand(top, &out), 0);
  // The list runs from the last symbol in the file to the first, so U2 is the head and U1 follows
  // it.
  sym* u2 = top->macros;
  ASSERT_NE(u2, nullptr);
  sym* u1 = u2->next;
  ASSERT_NE(u1, nullptr);
  EXPECT_STREQ(u2->name, "U2");
  ASSERT_NE(u1->rare().subnet, nullptr);
  ASSERT_NE(u2->rare().subnet, nullptr);
  EXPECT_NE(u1->rare().subnet, u2->rare().subnet);
  for (sym* s : {u1, u2}) {
    EXPECT_EQ(s->rare().subnet->parent, top);
    EXPECT_EQ(s->rare().subnet->parentsym, s);
    EXPECT_STREQ(s->rare().subnet->filename, "cell.qel");
    EXPECT_NE(s->rare().subnet->syms, nullptr);
  }
  // Without -a every file opened is listed.
  EXPECT_EQ(count(report(), "    Read file cell.qel\n"), 2u);
  EXPECT_EQ(count(out, "    Read file cell.qel\n"), 2u);
}

// U2 heads the list, so mid.qel comes first, then its own leaf.qel, and other.qel for U1 only once
// that branch is done. A breadth-first walk would print other.qel before leaf.qel.
TEST_F(Subnet, ExpansionIsDepthFirstInMacrosOrder) {
  file("leaf.qel", cell);
  file("mid.qel", "SYM, L1, LEAF\nEND\n");
  file("other.qel", cell);
  file("top.qel", "SYM, U1, OTHER\nEND\nSYM, U2, MID\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  EXPECT_NE(out.find("Read file mid.qel\n    Read file leaf.qel\n    Read file other.qel\n"),
            std::string::npos)
      << out;
  ASSERT_NE(top->macros->rare().subnet, nullptr);
  network* mid = top->macros->rare().subnet;
  ASSERT_NE(mid->macros, nullptr);
  ASSERT_NE(mid->macros->rare().subnet, nullptr);
  EXPECT_EQ(mid->macros->rare().subnet->parent, mid);
}

TEST_F(Subnet, WithAbbrevAFileIsListedOnce) {
  file("cell.qel", cell);
  file("top.qel", "SYM, U1, CELL\nEND\nSYM, U2, CELL\nEND\nSYM, U3, CELL\nEND\n");
  opts.abbrev = 1;
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  EXPECT_EQ(count(out, "Read file cell.qel\n"), 1u);
  EXPECT_EQ(count(report(), "Read file cell.qel\n"), 1u);
  // Only the listing is shortened: the second and third instances print no line but still get a
  // network each.
  for (sym* s = top->macros; s; s = s->next) EXPECT_NE(s->rare().subnet, nullptr);
}

TEST_F(Subnet, MissingFileIsReportedPerInstanceOrOnceWithAbbrev) {
  for (int abbrev : {0, 1}) {
    SCOPED_TRACE(abbrev);
    test::newrun();
    std::fclose(rpt);
    // Each pass needs an empty report. With one stream for both, the second pass would count 3 + 1
    // = 4 lines where it wants 1.
    rpt = std::tmpfile();
    rptfp() = rpt;
    file("top.qel", "SYM, U1, GONE\nEND\nSYM, U2, GONE\nEND\nSYM, U3, GONE\nEND\n");
    opts.abbrev = abbrev;
    network* top = nullptr;
    test::stdout_of([&] { top = readtop("top.qel"); });
    std::string out;
    ASSERT_EQ(expand(top, &out), 0);
    // The type GONE appears in lower case, and the name reported is the one with the map
    // extension.
    const std::string line = "ERROR 220: Can't open file 'gone.map'\n";
    const size_t want = abbrev ? 1 : 3;
    EXPECT_EQ(count(out, line), want);
    EXPECT_EQ(count(report(), line), want);
    // A sub-netlist that cannot be opened is reported but not counted as an error, and readsub
    // still returns 0; the symbol just stays without a network.
    EXPECT_EQ(errcnt(), 0);
    for (sym* s = top->macros; s; s = s->next) EXPECT_EQ(s->rare().subnet, nullptr);
  }
}

TEST_F(Subnet, ErrorLinesGoToStandardOutputThenToTheReportPieceByPiece) {
  file("top.qel", "SYM, U1, TOP\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  // Sending both copies to one stream makes their order visible: each piece of the message appears
  // twice in a row, rather than the whole message twice. TearDown closes rpt and not rptfp(), so
  // standard output stays open.
  rptfp() = stdout;
  std::string out;
  EXPECT_EQ(expand(top, &out), -1);
  EXPECT_EQ(out,
            "ERROR 221:  Filename top.qel called recursively.\n"
            "ERROR 221:  Filename top.qel called recursively.\n"
            "\tCan't accept recursive designs\n"
            "\tCan't accept recursive designs\n");
}

TEST_F(Subnet, RecursionThroughAnAncestorIsRefused) {
  file("top.qel", "SYM, U1, MID\nEND\n");
  file("mid.qel", "SYM, U2, TOP\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  EXPECT_EQ(expand(top, &out), -1);
  const std::string want =
      "ERROR 221:  Filename top.qel called recursively.\n\tCan't accept recursive designs\n";
  EXPECT_NE(out.find(want), std::string::npos) << out;
  EXPECT_NE(report().find(want), std::string::npos);
  EXPECT_EQ(errcnt(), 0);
}

TEST_F(Subnet, RecursionIsFoundAtAnyDepthAndOnlyOnTheWayDown) {
  // b.qel is read below a.qel and, once that branch is done, again at the
  // top; the chain c1 .. c40 then names c3 again at its bottom.
  file("b.qel", cell);
  file("a.qel", "SYM, X, B\nEND\n");
  // Writes c1 to c39, each naming the next, so that c39 leads to c40.
  for (int i = 1; i < 40; ++i)
    file("c" + std::to_string(i) + ".qel", "SYM, U, C" + std::to_string(i + 1) + "\nEND\n");
  file("c40.qel", "SYM, U, C3\nEND\n");
  file("top.qel", "SYM, T3, C1\nEND\nSYM, T2, B\nEND\nSYM, T1, A\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  EXPECT_EQ(expand(top, &out), -1);
  const std::string refused =
      "ERROR 221:  Filename c3.qel called recursively.\n\tCan't accept recursive designs\n";
  // One message only: the refusal at the bottom ends the whole expansion, and none of the levels
  // above repeats it.
  EXPECT_EQ(count(out, "ERROR 221"), 1u) << out;
  EXPECT_NE(out.find("    Read file c40.qel\n" + refused), std::string::npos) << out;
  EXPECT_EQ(count(out, "    Read file b.qel\n"), 2u);
  // T1 and T2 stand before T3 in the list, so their networks are already linked when the chain
  // under T3 is refused, and they stay linked.
  sym* t1 = top->macros;
  ASSERT_STREQ(t1->name, "T1");
  ASSERT_NE(t1->rare().subnet, nullptr);
  EXPECT_NE(t1->rare().subnet->macros->rare().subnet, nullptr);  // X, below a.qel
  EXPECT_NE(t1->next->rare().subnet, nullptr);                   // T2, b.qel at the top
}

TEST_F(Subnet, RecursionCheckStartsFromTheWholeChainAboveAndIgnoresLetterCase) {
  // Gives top.qel a readable body, so that the refusal can only come from the name check and not
  // from a failed open.
  file("top.qel", cell);
  file("mid.qel", "SYM, M, TOP\nEND\n");
  // A network already linked under a parent whose name differs in case only.
  network* up = test::mknet("TOP.QEL");
  network* sub = test::expand(up, test::addmacro(up, "U"), "other.qel");
  sym* s = test::addmacro(sub, "V");
  s->setrare().type = stralloc("MID");
  std::string out;
  // Starts at the child network, so TOP.QEL is found only if the check follows the parent link
  // above the network passed in.
  EXPECT_EQ(expand(sub, &out), -1);
  EXPECT_NE(out.find("Read file mid.qel\nERROR 221:  Filename top.qel called recursively.\n"),
            std::string::npos)
      << out;
}

TEST_F(Subnet, SubFileWithErrorsStopsTheExpansion) {
  struct Case {
    const char* what;
    std::string text;
    bool error230;
  } cases[] = {
      // Bad version record: the reader gives up with status -1.
      {"bad version", "ZEBNET, 3\nEOF\n", true},
      // A counted error but the file ends without EOF.
      {"no EOF", "ZEBNET, 4\nPART, 4005\nPIN, A, I, X\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::newrun();
    rptfp() = rpt;
    // Written without the helper, which would add a valid header and an EOF record and so hide
    // both faults.
    test::write_file(dir + "/bad.qel", c.text);
    file("top.qel", "SYM, U1, BAD\nEND\n");
    network* top = nullptr;
    test::stdout_of([&] { top = readtop("top.qel"); });
    std::string out;
    EXPECT_EQ(expand(top, &out), -1);
    EXPECT_GT(errcnt(), 0);
    EXPECT_EQ(top->macros->rare().subnet, nullptr);  // the failing network is not linked
    const std::string e230 = std::string("ERROR 230: ") + msg();
    // Looks at standard output, which is captured anew for each case. The report stream is shared
    // by both cases and still holds the first one's ERROR 230 during the second.
    EXPECT_EQ(out.find("ERROR 230: ") != std::string::npos, c.error230) << out;
    if (c.error230) {
      EXPECT_NE(out.find(e230), std::string::npos);
      EXPECT_NE(report().find(e230), std::string::npos);
    }
  }
}

// LEAF under U2 is looked for in sub/, the directory of its parent's FILE text. U1, expanded
// afterwards, names LEAF too and must get the one in the top directory.
TEST_F(Subnet, ADirectoryInTheFileNameIsRememberedOnlyBelowItsSymbol) {
  ASSERT_EQ(system(("mkdir -p " + dir + "/sub").c_str()), 0);
  file("sub/inner.qel", "SYM, L1, LEAF\nEND\n");
  file("sub/leaf.qel", "SYM, DEEP, INV\nEND\n");
  file("leaf.qel", "SYM, SHALLOW, INV\nEND\n");
  // macros is newest first: U2 (FILE=sub/inner.qel) is expanded before U1.
  file("top.qel", "SYM, U1, LEAF\nEND\nSYM, U2, INNER, FILE=sub/inner.qel\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  sym* u2 = top->macros;
  sym* u1 = u2->next;
  ASSERT_NE(u2->rare().subnet, nullptr);
  ASSERT_NE(u2->rare().subnet->macros, nullptr);
  network* deep = u2->rare().subnet->macros->rare().subnet;
  ASSERT_NE(deep, nullptr);
  EXPECT_STREQ(deep->filename, "sub/leaf.qel");
  ASSERT_NE(u1->rare().subnet, nullptr);
  EXPECT_STREQ(u1->rare().subnet->filename, "leaf.qel");
}

// U2 is expanded first and fails. Had sub/ been kept, U1 would open sub/leaf.qel, which exists,
// and no message would show the mistake; only the file name tells them apart.
TEST_F(Subnet, AFailedOpenDoesNotMoveWhereTheNextSymbolIsLookedFor) {
  ASSERT_EQ(system(("mkdir -p " + dir + "/sub").c_str()), 0);
  file("sub/leaf.qel", "SYM, DEEP, INV\nEND\n");
  file("leaf.qel", "SYM, SHALLOW, INV\nEND\n");
  file("top.qel", "SYM, U1, LEAF\nEND\nSYM, U2, X, FILE=sub/missing.qel\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  // The message gives the name without its directory.
  EXPECT_NE(out.find("ERROR 220: Can't open file 'missing.map'\n"), std::string::npos) << out;
  sym* u1 = top->macros->next;
  ASSERT_NE(u1->rare().subnet, nullptr);
  EXPECT_STREQ(u1->rare().subnet->filename, "leaf.qel");
}

TEST_F(Subnet, AWrittenQelExtensionDoesNotForceTheQelFileBelowTheTop) {
  // Sub-netlist names are never explicit: with both files present the map file
  // is read unless it is older, whatever extension the FILE text carries.
  file("cell.qel", cell);
  // Written after cell.qel, so the map file is not the older of the two and is the one to be read.
  file("cell.map", "SYM, FROMMAP, INV\nEND\n");
  file("top.qel", "SYM, U1, X, FILE=cell.qel\nEND\n");
  network* top = nullptr;
  test::stdout_of([&] { top = readtop("top.qel"); });
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  ASSERT_NE(top->macros->rare().subnet, nullptr);
  EXPECT_STREQ(top->macros->rare().subnet->filename, "cell.map");
}

TEST_F(Subnet, SymbolWithoutFileOrTypeNamesTheEmptyFile) {
  network* top = test::mknet("top.qel");
  test::addmacro(top, "M1");
  test::addmacro(top, "M2");
  opts.abbrev = 1;
  std::string out;
  ASSERT_EQ(expand(top, &out), 0);
  EXPECT_EQ(out, "ERROR 220: Can't open file ''\n");
  opts.abbrev = 0;
  // The same network can be expanded again because the failed opens left both symbols without a
  // network. With abbrev off, the shared empty name is reported once per symbol.
  ASSERT_EQ(expand(top, &out), 0);
  EXPECT_EQ(out, "ERROR 220: Can't open file ''\nERROR 220: Can't open file ''\n");
}

TEST_F(Subnet, BreakIsPolledBeforeEachSymbol) {
  network* top = test::mknet("top.qel");
  test::addmacro(top, "M1");
  breakflg = 1;
  std::string out;
  int code = 0;
  // readsub exits the process here instead of returning, so the call goes through exit_code_of,
  // with the capture outside it to catch what is printed before the exit. M1 would otherwise give
  // an ERROR 220 line; its absence shows that the flag is tested before the file is looked for.
  out = test::stdout_of([&] { code = test::exit_code_of([&] { readsub(&opts, top, nullptr); }); });
  EXPECT_EQ(code, 10);
  EXPECT_EQ(out, "TORVASK: Break detected.\n");
}

}  // namespace
}  // namespace torvask
