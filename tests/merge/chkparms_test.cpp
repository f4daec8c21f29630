/*
 * Builds small networks by hand, runs chksymparms on the top one and compares the captured output
 * with the exact text of Warning 260. A symbol counts as expanded once expand() has hung a network
 * under it, so the tests call that before they expect a warning. The last test also changes the
 * stream behind rptfp(), which decides where a second copy of the line goes.
 */
#include "merge/chkparms.h"

#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "merge/netbuild.h"
#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::addmacro;
using test::addprim;
using test::expand;
using test::mknet;

class ChkParms : public test::RunTest {};

// Pushes the text on the front of the symbol's parameter list: adding A and then B leaves B, A,
// the order in which the warnings come.
void addparm(sym* s, const char* text) {
  strnode* n = static_cast<strnode*>(aloc(1, sizeof(strnode)));
  n->str = stralloc(text);
  n->next = s->rare().parms;
  s->setrare().parms = n;
}

TEST_F(ChkParms, EveryParameterOfAnExpandedTopSymbolIsWarnedInOrder) {
  network* top = mknet("top.qel");
  sym* u1 = addmacro(top, "U1");
  expand(top, u1, "cell.qel");
  u1->internal = u1->dbl = 1;
  u1->speed = speedclass::MEDSLOW;
  addparm(u1, "A");
  addparm(u1, "B");  // newest first
  std::string out = test::stdout_of([&] { chksymparms(top); });
  EXPECT_EQ(out,
            "Warning 260: Parameter 'MEDSLOW' on non-primitive symbol U1 ignored.\n"
            "Warning 260: Parameter 'INTERNAL' on non-primitive symbol U1 ignored.\n"
            "Warning 260: Parameter 'DOUBLE' on non-primitive symbol U1 ignored.\n"
            "Warning 260: User parameter 'B' on non-primitive symbol U1 ignored.\n"
            "Warning 260: User parameter 'A' on non-primitive symbol U1 ignored.\n");
  EXPECT_EQ(errcnt(), 0);
}

TEST_F(ChkParms, EachSpeedIsWarnedUnderItsName) {
  network* top = mknet("top.qel");
  sym* u1 = addmacro(top, "U1");
  expand(top, u1, "cell.qel");
  // The same symbol is checked again after each change of speed, so a call must report what it
  // finds now, whatever was printed before.
  for (speedclass s :
       {speedclass::FAST, speedclass::MEDFAST, speedclass::SLOW, speedclass::MEDSLOW}) {
    u1->speed = s;
    EXPECT_EQ(test::stdout_of([&] { chksymparms(top); }),
              std::string("Warning 260: Parameter '") + speedname(s) +
                  "' on non-primitive symbol U1 ignored.\n");
  }
  u1->speed = speedclass::NONE;
  EXPECT_EQ(test::stdout_of([&] { chksymparms(top); }), "");
}

// U2 has no network under it, P sits in syms, and U9 is expanded but belongs to the network below
// U1. All three have a speed, yet only U1 is reported: the check does not descend.
TEST_F(ChkParms, OnlyExpandedSymbolsOfTheGivenNetworkAreChecked) {
  network* top = mknet("top.qel");
  sym* u2 = addmacro(top, "U2");  // no lower file was read
  u2->speed = speedclass::FAST;
  sym* p = addprim(top, "P");
  p->speed = speedclass::FAST;
  sym* u1 = addmacro(top, "U1");
  network* cell = expand(top, u1, "cell.qel");
  sym* inner = addmacro(cell, "U9");
  expand(cell, inner, "leaf.qel");
  inner->speed = speedclass::FAST;
  u1->speed = speedclass::SLOW;
  std::string out = test::stdout_of([&] { chksymparms(top); });
  EXPECT_EQ(out, "Warning 260: Parameter 'SLOW' on non-primitive symbol U1 ignored.\n");
}

TEST_F(ChkParms, Warning260GoesToTheReportFirstUnlessItIsStandardError) {
  network* top = mknet("top.qel");
  sym* u1 = addmacro(top, "U1");
  expand(top, u1, "cell.qel");
  addparm(u1, "X");
  const std::string line = "Warning 260: User parameter 'X' on non-primitive symbol U1 ignored.\n";

  FILE* rpt = std::tmpfile();
  ASSERT_NE(rpt, nullptr);
  rptfp() = rpt;
  EXPECT_EQ(test::stdout_of([&] { chksymparms(top); }), line);
  // The stream stands after the text just written, and C requires a repositioning or a flush
  // between a write and a read.
  std::rewind(rpt);
  char buf[128] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, rpt);
  EXPECT_EQ(std::string(buf, n), line);
  std::fclose(rpt);

  rptfp() = stderr;
  std::string err;
  std::string out = test::stdout_of([&] { err = test::stderr_of([&] { chksymparms(top); }); });
  EXPECT_EQ(out, line);
  EXPECT_EQ(err, "");

  // With stdout as the report both copies land in one stream, hence the line twice.
  rptfp() = stdout;
  EXPECT_EQ(test::stdout_of([&] { chksymparms(top); }), line + line);
  rptfp() = nullptr;
}

}  // namespace
}  // namespace torvask
