// Inheritance of instance LOCs by the symbols of the networks below them.
#include <cstdio>
#include <string>

#include "common/testutil.h"
#include "location/locutil.h"
#include "location/propagate.h"
#include "netlist/netlist.h"
#include "reader/setpart.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

// The first entry starts with LOC, later ones with ;LOC, and prohibit picks <> over =, so an
// assigned AB followed by a prohibited T reads LOC=AB;LOC<>T. An empty list gives an empty string,
// which is how the tests recognise a LOC kept as text only.
std::string written(const loc* list) {
  std::string s;
  for (const loc* e = list; e; e = e->next) {
    s += e == list ? "LOC" : ";LOC";
    s += e->prohibit ? "<>" : "=";
    s += getlocstring(e);
  }
  return s;
}

// What a symbol carries after propagation: "-" without LOC, else its text
// and, after " | ", its parsed entries.
std::string locof(const sym* s) {
  if (!s->loc) return "-";
  return std::string(s->loc->text) + " | " + written(s->loc->locs);
}

// Fixture that builds a small network tree by hand. family() has to come first, because subnet()
// copies the family from top; then a test hangs subnets on instances, sets LOCs and calls run().
class Propagate : public RunTest {
 protected:
  network* top = nullptr;

  void family(const char* part) {
    initnetwork(&top);
    setpart(top, part);
  }

  network* subnet() {
    network* n = nullptr;
    initnetwork(&n);
    n->family = top->family;
    return n;
  }

  // Adds a symbol of the type to the network: instances go to macros, as the reader files them.
  sym* add(network* net, const char* name, const char* type) {
    sym* s = mksym();
    s->name = stralloc(name);
    s->prim = symtype(net, type);
    // A negative result means the type name was not found for this network; the symbol then
    // becomes a MACRO and so lands in the macros list.
    if (s->prim < 0) s->prim = symtype(net, "MACRO");
    sym** list = primkind(s->prim) == KIND_MACRO ? &net->macros : &net->syms;
    // Appending keeps the list in the order the test names the symbols.
    while (*list) list = &(*list)->next;
    *list = s;
    return s;
  }

  // Instance whose file became `below`.
  sym* instance(network* net, const char* name, network* below) {
    sym* s = add(net, name, "ADDER");
    s->macro = 1;
    s->setrare().subnet = below;
    below->parent = net;
    below->parentsym = s;
    return s;
  }

  // A LOC as the reader leaves it: text always, entries for the kinds it parses.
  static void setloc(sym* s, const char* value) {
    s->loc = mkzebloc();
    // The record must exist before this call. Entries are attached only if some came back and the
    // record is still there; an instance ends up with text alone until propagation parses it.
    loc* l = mksymlocs(s, 0, value);
    if (s->loc && l) s->loc->locs = l;
  }

  std::string run() {
    return stdout_of([&] { propogate_locs(top, nullptr, LT_NONE); });
  }
};

std::string warning292(const char* name) {
  return std::string(
             "Warning 292:  Not acceptable syntax for LOC statement on non-primitive symbol ") +
         name + "\nNot propogating LOC statement to lower-level files\n";
}

TEST_F(Propagate, BlockLocationGoesToBlockKindsOnly) {
  family("4005");
  network* n1 = subnet();
  sym* u1 = instance(top, "U1", n1);
  setloc(u1, "AB");
  sym* clb = add(n1, "C1", "CLB");
  sym* dff = add(n1, "D1", "DFF");
  sym* iob = add(n1, "P1", "IOB");
  sym* tbuf = add(n1, "T1", "TBUF");
  sym* wand = add(n1, "W1", "WAND");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(u1), "LOC=AB | LOC=AB");
  EXPECT_EQ(locof(clb), "LOC=AB | LOC=AB");
  EXPECT_EQ(locof(dff), "LOC=AB | LOC=AB");
  EXPECT_EQ(locof(iob), "-");
  EXPECT_EQ(locof(tbuf), "-");
  EXPECT_EQ(locof(wand), "-");
  // The values match but the pointers differ: the lower symbol has its own record and its own
  // text, so dropping one LOC leaves the other as it was.
  EXPECT_NE(clb->loc, u1->loc);
  EXPECT_NE(clb->loc->text, u1->loc->text);
}

TEST_F(Propagate, IoLocationsGoToIoKinds) {
  family("4005");
  network* n1 = subnet();
  sym* u1 = instance(top, "U1", n1);
  setloc(u1, "P12");
  sym* iob = add(n1, "P1", "IOB");
  sym* ibuf = add(n1, "I1", "IBUF");
  sym* inff = add(n1, "F1", "INFF");
  sym* clb = add(n1, "C1", "CLB");
  sym* bufg = add(n1, "G1", "BUFGP");

  network* n2 = subnet();
  sym* u2 = instance(top, "U2", n2);
  setloc(u2, "T");
  sym* iob2 = add(n2, "P2", "IOB");

  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(iob), "LOC=P12 | LOC=P12");
  EXPECT_EQ(locof(ibuf), "LOC=P12 | LOC=P12");
  EXPECT_EQ(locof(inff), "LOC=P12 | LOC=P12");
  EXPECT_EQ(locof(clb), "-");
  EXPECT_EQ(locof(bufg), "-");
  ASSERT_NE(iob2->loc, nullptr);
  EXPECT_EQ(iob2->loc->locs->form, 6);
  EXPECT_EQ(locof(u2), "LOC=T | LOC=T");
}

TEST_F(Propagate, OwnLocIsKept) {
  family("4005");
  network* n1 = subnet();
  sym* u1 = instance(top, "U1", n1);
  setloc(u1, "AB");
  sym* clb = add(n1, "C1", "CLB");
  setloc(clb, "CD");
  sym* osc = add(n1, "O1", "OSC4");
  setloc(osc, "AA");  // kept as text only
  run();
  EXPECT_EQ(locof(clb), "LOC=CD | LOC=CD");
  EXPECT_EQ(locof(osc), "LOC=AA | ");
}

TEST_F(Propagate, TwoLevels) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  sym* u1 = instance(top, "U1", n1);
  setloc(u1, "AB");
  // U2 has no LOC of its own, so C1 can only get AB if U2 inherits it before n2 is visited.
  // Assignment in a network must come before the descent.
  sym* u2 = instance(n1, "U2", n2);
  sym* clb = add(n2, "C1", "CLB");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(u2), "LOC=AB | LOC=AB");
  EXPECT_EQ(locof(clb), "LOC=AB | LOC=AB");
}

TEST_F(Propagate, InstanceWithoutLocIsNotVisited) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  // U1 carries no LOC, so the walk does not enter n1. U2 keeps raw text without entries, and its
  // AC does not reach C1.
  instance(top, "U1", n1);
  sym* u2 = instance(n1, "U2", n2);
  setloc(u2, "AC");
  sym* clb = add(n2, "C1", "CLB");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(u2), "LOC=AC | ");  // never parsed
  EXPECT_EQ(locof(clb), "-");
}

TEST_F(Propagate, Warning292StopsTheRestOfTheNetwork) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  network* n3 = subnet();
  sym* u0 = instance(top, "U0", n1);
  setloc(u0, "AB");
  sym* c0 = add(n1, "C0", "CLB");
  sym* u1 = instance(top, "U1", n2);
  // TBUF.AA.1 has a shape of its own, yet an instance may not hand it down: it draws warning 292,
  // gives nothing even to the TBUF below, and ends the loop over top before U2 is parsed.
  setloc(u1, "TBUF.AA.1");
  sym* c1 = add(n2, "C1", "CLB");
  sym* t1 = add(n2, "T1", "TBUF");
  sym* u2 = instance(top, "U2", n3);
  setloc(u2, "AB");
  sym* c2 = add(n3, "C2", "CLB");

  int warns = warncnt();
  EXPECT_EQ(run(), warning292("U1"));
  // The text says Warning, but the counter does not move, so code that looks at warncnt() will not
  // notice this case.
  EXPECT_EQ(warncnt(), warns);
  EXPECT_EQ(errcnt(), 0);
  EXPECT_EQ(locof(c0), "LOC=AB | LOC=AB");  // before the faulty instance
  EXPECT_EQ(locof(u1), "LOC=TBUF.AA.1 | ");
  EXPECT_EQ(locof(c1), "-");
  EXPECT_EQ(locof(t1), "-");
  EXPECT_EQ(locof(u2), "LOC=AB | ");  // after it: untouched
  EXPECT_EQ(locof(c2), "-");
}

TEST_F(Propagate, Warning292OnUnknownShapes) {
  // XYZ1 and pad7 give shape 0 in the shape table further down, and clb_r1c1 differs from the
  // accepted CLB_R1C1 only in letter case. Each value gets a new run and a new tree.
  for (const char* value : {"XYZ1", "pad7", "clb_r1c1"}) {
    test::newrun();
    family("4005");
    network* n1 = subnet();
    sym* u1 = instance(top, "U9", n1);
    setloc(u1, value);
    add(n1, "C1", "CLB");
    EXPECT_EQ(run(), warning292("U9")) << value;
  }
}

TEST_F(Propagate, Warning292BlockGoesWholeToEachStream) {
  family("4005");
  network* n1 = subnet();
  setloc(instance(top, "U1", n1), "XYZ1");
  rptfp() = std::tmpfile();
  ASSERT_NE(rptfp(), nullptr);
  EXPECT_EQ(run(), warning292("U1"));
  // The stream was last written, so it has to be flushed or repositioned before fread may read it
  // back.
  std::fflush(rptfp());
  std::rewind(rptfp());
  char buf[512] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, rptfp());
  EXPECT_EQ(std::string(buf, n), warning292("U1"));
  std::fclose(rptfp());

  // A report on standard output shows the block twice, one whole block after the other.
  rptfp() = stdout;
  EXPECT_EQ(run(), warning292("U1") + warning292("U1"));
  rptfp() = nullptr;
}

TEST_F(Propagate, PullupLocationByFamily) {
  family("3020");
  network* n1 = subnet();
  sym* u1 = instance(top, "U1", n1);
  // On the 3020 this value is accepted and goes to the pull-up but not to the CLB. The parsed
  // entry reads .A1, so text and entry differ here.
  setloc(u1, "PU.A1");
  sym* pu = add(n1, "PU1", "PULLUP");
  sym* clb = add(n1, "C1", "CLB");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(u1), "LOC=PU.A1 | LOC=.A1");
  EXPECT_EQ(locof(pu), "LOC=PU.A1 | LOC=.A1");
  EXPECT_EQ(locof(clb), "-");

  test::newrun();
  family("4005");
  network* m1 = subnet();
  setloc(instance(top, "U1", m1), "PU.A1");
  sym* pu4 = add(m1, "PU1", "PULLUP");
  EXPECT_EQ(run(), warning292("U1"));
  EXPECT_EQ(locof(pu4), "-");
}

TEST_F(Propagate, DecoderLocationGoesToWiredAndsWithTheIoParser) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  sym* u1 = instance(top, "U1", n1);
  setloc(u1, "DEC_R1C1");
  sym* w = add(n1, "W1", "WAND");
  sym* clb = add(n1, "C1", "CLB");
  sym* u2 = instance(n1, "U2", n2);  // a nested instance takes every shape
  sym* w2 = add(n2, "W2", "WORAND");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(locof(u1), "LOC=DEC_R1C1 | LOC=_R1C1");
  EXPECT_EQ(locof(w), "LOC=DEC_R1C1 | LOC=_R1C1");
  EXPECT_EQ(locof(clb), "-");
  EXPECT_EQ(locof(u2), "LOC=DEC_R1C1 | LOC=_R1C1");
  EXPECT_EQ(locof(w2), "LOC=DEC_R1C1 | LOC=_R1C1");
}

TEST_F(Propagate, LowerInstanceOwnLocIsFirstReadAsBlockLocation) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  network* n3 = subnet();
  setloc(instance(top, "U1", n1), "AB");
  sym* u2 = instance(n1, "U2", n2);
  // T has no second character to serve as a column, so the block reading fails, warning 31 is
  // printed and the LOC is removed. P1 then gets nothing, and U2 does not fall back to AB from U1.
  setloc(u2, "T");
  sym* iob = add(n2, "P1", "IOB");
  sym* u3 = instance(n1, "U3", n3);
  setloc(u3, "P12");  // reads as a block first (row P, column 1), then as a pad
  sym* iob3 = add(n3, "P3", "IOB");
  EXPECT_EQ(run(),
            "WARNING 31: Invalid LOC parameter 'LOC=T'\n\ton SYM 'U2'.\n"
            "\tRow and column specification must be alphanumeric.\n");
  EXPECT_EQ(locof(u2), "-");
  EXPECT_EQ(locof(iob), "-");
  EXPECT_EQ(locof(u3), "LOC=P12 | LOC=P12");
  EXPECT_EQ(locof(iob3), "LOC=P12 | LOC=P12");
}

TEST_F(Propagate, FailedInstanceParseStillVisitsItsNetwork) {
  family("4005");
  network* n1 = subnet();
  network* n2 = subnet();
  sym* u1 = instance(top, "U1", n1);
  // Unlike an instance that never had a LOC, this one fails in the parser and loses its value, but
  // n1 is still visited. C1 inherits nothing, while U2 can still hand its own CD to D1.
  setloc(u1, "CLB_R1X1");
  sym* clb = add(n1, "C1", "CLB");
  sym* u2 = instance(n1, "U2", n2);
  setloc(u2, "CD");
  sym* dff = add(n2, "D1", "DFF");
  EXPECT_EQ(run(),
            "WARNING 31: Invalid LOC parameter 'LOC=CLB_R1X1'\n\ton SYM 'U1'.\n"
            "\tInvalid row and column specification.\n");
  EXPECT_EQ(locof(u1), "-");
  EXPECT_EQ(locof(clb), "-");
  EXPECT_EQ(locof(dff), "LOC=CD | LOC=CD");
}

TEST_F(Propagate, AssignRulesByKindAndShape) {
  family("4005");
  network* net = subnet();
  sym* p = mksym();
  // The source symbol has text and no entries, so entries found on the target afterwards were
  // parsed from that text.
  p->loc = mkzebloc();
  struct Row {
    const char* type;
    const char* text;
    int shape;
    const char* expect;
  };
  // The shape argument counts, not just the text: WAND takes DEC_R1C1 with shape 5 but refuses a
  // value containing DEC that is passed as shape 3.
  const Row rows[] = {
      {"RAM", "LOC=AB", 2, "LOC=AB | LOC=AB"},
      {"FMAP", "LOC=AB", 2, "LOC=AB | LOC=AB"},
      {"IOB", "LOC=AB", 2, "-"},
      {"CLB", "LOC=P12", 3, "-"},
      {"OBUF", "LOC=P12", 3, "LOC=P12 | LOC=P12"},
      {"PULLUP", "LOC=AB", 2, "-"},
      {"PULLUP", "LOC=PU.A1", 4, "LOC=PU.A1 | LOC=PU.A1"},  // not family 2: block parser
      {"WAND", "LOC=AB", 2, "-"},
      {"WAND", "LOC=DEC_R1C1", 5, "LOC=DEC_R1C1 | LOC=_R1C1"},
      {"WAND", "LOC<>T;LOC=DEC", 3, "-"},
      {"OSC4", "LOC=AB", 2, "-"},
  };
  for (const Row& r : rows) {
    p->loc->text = stralloc(r.text);
    sym* s = mksym();
    s->name = stralloc("S");
    s->prim = symtype(net, r.type);
    loc* got = nullptr;
    std::string out = stdout_of([&] { got = assign_sym_loc(s, p, r.shape, net); });
    EXPECT_EQ(locof(s), r.expect) << r.type << " " << r.text;
    EXPECT_EQ(got != nullptr, s->loc != nullptr);
    EXPECT_EQ(out, "");
  }
  sym* none = mksym();
  EXPECT_EQ(assign_sym_loc(none, nullptr, LT_BLOCK, net), nullptr);
  EXPECT_EQ(none->loc, nullptr);
}

using LocShape = RunTest;

// The first = or > ends the name: LOC<>T;LOC=LB yields T;LOC=LB, and A>B=C yields B=C. Blanks
// before the value are skipped. Null or empty text returns 0, but a name without a value returns 1
// with v set to null, so callers must test v as well.
TEST_F(LocShape, GetvalSplitsNameAndValue) {
  char* v = nullptr;
  EXPECT_EQ(getval(nullptr, &v), 0);
  EXPECT_EQ(getval("", &v), 0);
  EXPECT_EQ(getval("LOC<>T;LOC=LB", &v), 1);
  EXPECT_STREQ(v, "T;LOC=LB");
  EXPECT_EQ(getval("LOC=  AB", &v), 1);
  EXPECT_STREQ(v, "AB");
  EXPECT_EQ(getval("A>B=C", &v), 1);
  EXPECT_STREQ(v, "B=C");
  EXPECT_EQ(getval("LOC=", &v), 1);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(getval("LOC", &v), 1);
  EXPECT_EQ(v, nullptr);
  const char* text = "LOC=X";
  getval(text, &v);
  EXPECT_NE(v, text + 4);  // points into a private copy
}

TEST_F(LocShape, ShapesOfTheFirstValue) {
  struct Row {
    const char* text;
    int type;
  };
  // The first non-empty value decides: ;AB is read as AB and gives 2, while LOC<>T;LOC=AB stops at
  // T and gives 3. Letter case matters for the PAD, PU and CLB prefixes but not for TBUF or LB.
  // Two digits such as 12 give 3, whereas 1A gives 2.
  const Row rows[] = {
      {"LOC=T", 3},       {"LOC=lb", 3},    {"LOC<>T;LOC=AB", 3}, {"LOC=PAD7", 3},
      {"LOC=PAD", 3},     {"LOC=pad7", 0},  {"LOC=P12", 3},       {"LOC=12", 3},
      {"LOC=PU.A1", 4},   {"LOC=pu.a1", 0}, {"LOC=DEC_R1C1", 5},  {"LOC=TBUF_R1C1.1", 6},
      {"LOC=tbuf.AA", 6}, {"LOC=AB", 2},    {"LOC=A", 2},         {"LOC=1A", 2},
      {"LOC=*A", 2},      {"LOC=**", 0},    {"LOC=CLB_R1C1", 2},  {"LOC=CLB.AB", 2},
      {"LOC=clb.ab", 0},  {"LOC=XYZ1", 0},  {"LOC=", 0},          {"LOC=  AB ;T", 2},
      {"LOC= T B", 3},    {"LOC=;AB", 2},   {"LOC=ABC", 0},
  };
  for (const Row& r : rows) {
    zebloc z{};
    // The text is a string literal behind the cast, so get_loc_type must not write to it.
    z.text = const_cast<char*>(r.text);
    EXPECT_EQ(get_loc_type(&z), r.type) << r.text;
  }
  EXPECT_EQ(get_loc_type(nullptr), 0);
}

}  // namespace
}  // namespace torvask
