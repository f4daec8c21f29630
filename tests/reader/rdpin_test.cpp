// PIN, CFG, SETUP and PULSE records of symbol groups.
#include <cstring>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "netlist/netlist.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/setpart.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

// The records of one symbol group. "ZEBNET, 4", "PART, 4005" and the SYM
// record come first, so the first record of `body` is on line 4.
struct Group {
  // Null until readgroup initialises it; the symbol pointer below points into this network.
  network* net = nullptr;
  sym* s = nullptr;
  // Holds what was printed during the read alone, since capture starts after the network and the
  // input are set up.
  std::string out;
};

// Supplies the closing END and EOF records itself. The body must end with a newline, or END would
// be glued to its last record.
Group readgroup(const char* symrec, const std::string& body) {
  Group g;
  initnetwork(&g.net);
  std::string text = std::string("ZEBNET, 4\nPART, 4005\n") + symrec + "\n" + body + "END\nEOF\n";
  qelfile* fp = qelfromtext(text.c_str(), text.size());
  g.out = stdout_of([&] { readnet(g.net, fp); });
  qelclose(fp);
  // The symbol may be filed in either of two lists. The fallback to macros lets the same helper
  // serve types such as ADDER8 as well as primitives.
  g.s = g.net->syms ? g.net->syms : g.net->macros;
  return g;
}

// Compares with letter case, unlike the reader, so a lookup by the first spelling also checks that
// a later record did not rename the pin. Returns null when nothing matches.
pin* pinnamed(sym* s, const char* name) {
  for (pin* p = s->pins; p; p = p->next)
    if (std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

// Counting list entries catches a duplicate that pinnamed would hide, because that stops at the
// first match.
int countpins(const sym* s) {
  int n = 0;
  for (pin* p = s->pins; p; p = p->next) ++n;
  return n;
}

using PinRead = RunTest;

TEST_F(PinRead, PinConnectsToItsSignalWithDirectionAndDelays) {
  Group g = readgroup("SYM, U1, DFF", "PIN, D, i, N1\nPIN, Q, O, N2, 2.5:4\nPIN, C, I, n1, 3\n");
  EXPECT_EQ(g.out, "");
  ASSERT_EQ(countpins(g.s), 3);
  pin* d = pinnamed(g.s, "D");
  pin* q = pinnamed(g.s, "Q");
  pin* c = pinnamed(g.s, "C");
  EXPECT_EQ(g.s->pins, d);  // order of first mention
  EXPECT_EQ(d->dir, 'I');
  // Pin D has no delay field. Its delays can still be read through rare() and come out as zero.
  EXPECT_EQ(d->rare().dlymin, 0.0);
  EXPECT_EQ(d->rare().dlymax, 0.0);
  EXPECT_EQ(q->dir, 'O');
  // "2.5:4" is a minimum and a maximum. The single "3" on pin C sets both ends to 3.
  EXPECT_DOUBLE_EQ(q->rare().dlymin, 2.5);
  EXPECT_DOUBLE_EQ(q->rare().dlymax, 4.0);
  EXPECT_DOUBLE_EQ(c->rare().dlymin, 3.0);
  EXPECT_DOUBLE_EQ(c->rare().dlymax, 3.0);
  ASSERT_NE(d->sig, nullptr);
  EXPECT_STREQ(d->sig->name, "N1");
  EXPECT_EQ(c->sig, d->sig);  // n1 and N1 are one signal
}

// Each record must be dropped before it has any effect: no pin is made, and the signal it names
// does not come into being either.
TEST_F(PinRead, BadPinRecordsReportAndLeaveNoPin) {
  struct Case {
    const char* symrec;
    const char* record;
    const char* out;
  };
  // A direction longer than one letter, such as "IN", counts as missing or invalid, while a wrong
  // single letter gets the other message. INV directly after the signal stands in the delay field
  // and fails as a number. The last two records lack a signal name and are dropped without a
  // message.
  const std::vector<Case> cases = {
      {"SYM, U1, DFF", "PIN, , I, N1",
       "ERROR 18 at line 4: Invalid PIN record.\n\tMissing name field. PIN record ignored.\n"},
      {"SYM, U1, DFF", "PIN, A",
       "ERROR 18 at line 4: Invalid PIN record.\n\t Missing or invalid direction field. PIN "
       "record ignored.\n"},
      {"SYM, U1, DFF", "PIN, A, IN, N1",
       "ERROR 18 at line 4: Invalid PIN record.\n\t Missing or invalid direction field. PIN "
       "record ignored.\n"},
      {"SYM, U1, DFF", "PIN, Q, B, N2",
       "ERROR 18 at line 4: Invalid PIN record.\n\tInvalid direction field. PIN record "
       "ignored.\n"},
      {"SYM, U1, DFF", "PIN, Q, x, N2",
       "ERROR 18 at line 4: Invalid PIN record.\n\tInvalid direction field. PIN record "
       "ignored.\n"},
      {"SYM, U1, DFF", "PIN, A, I, N1, fast",
       "ERROR 18 at line 4: Invalid PIN record.\n\tNon-numeric delay field. PIN record "
       "ignored.\n"},
      {"SYM, U1, DFF", "PIN, A, I, N1, INV",
       "ERROR 18 at line 4: Invalid PIN record.\n\tNon-numeric delay field. PIN record "
       "ignored.\n"},
      {"SYM, U1, DFF", "PIN, A, I", ""},
      {"SYM, U1, DFF", "PIN, A, I, , 3, INV", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Repeats the fixture's own teardown and setup by hand, so that every table entry starts as a
    // separate test would.
    TearDown();
    SetUp();
    Group g = readgroup(c.symrec, std::string(c.record) + "\n");
    EXPECT_EQ(g.out, c.out);  // the rest of the line is dropped: no WARNING 11
    EXPECT_EQ(g.s->pins, nullptr);
    EXPECT_EQ(g.net->sigs, nullptr);
  }
}

// The same direction letter is refused on a DFF in the table above; on ADDER8 it is accepted and
// stored in upper case.
TEST_F(PinRead, BidirectionalPinOnlyOnNonPrimitive) {
  Group g = readgroup("SYM, U1, ADDER8", "PIN, Q, b, N2\n");
  EXPECT_EQ(g.out, "");
  ASSERT_NE(g.s->pins, nullptr);
  EXPECT_EQ(g.s->pins->dir, 'B');
}

// The name of 1500 characters is shortened without a message, and the pin still connects to the
// signal under the shortened name.
TEST_F(PinRead, SignalNameIsCutAt1023Characters) {
  const std::string longsig(1500, 'S');
  Group g = readgroup("SYM, U1, DFF", "PIN, D, I, " + longsig + "\n");
  ASSERT_NE(g.s->pins, nullptr);
  ASSERT_NE(g.s->pins->sig, nullptr);
  EXPECT_EQ(std::string(g.s->pins->sig->name), longsig.substr(0, 1023));
}

TEST_F(PinRead, PinParameters) {
  Group g = readgroup("SYM, U1, DFF",
                      "PIN, A, I, N1, , INV, INV\n"
                      "PIN, B, I, N1, , INV, I, K, G, P, ,=X1, ,=, ,=X2\n"
                      "PIN, C, I, N1, , DS-T1=2.5, DE-T2, S-T3=1e1, E-T4=7ns\n"
                      "PIN, D, I, N1, , ds-T1, Q\n");  // line 7
  EXPECT_EQ(g.out,
            "WARNING 30 at line 7: Unknown PIN record parameter 'ds-T1' ignored.\n"
            "WARNING 30 at line 7: Unknown PIN record parameter 'Q' ignored.\n");
  pin* a = pinnamed(g.s, "A");
  pin* b = pinnamed(g.s, "B");
  pin* c = pinnamed(g.s, "C");
  // INV toggles: given twice it cancels out, while pin B, with one INV, ends up inverted.
  EXPECT_EQ(a->inv, 0u);
  // Five different flags were given once each, so the sum reaches 5 only when each of them holds
  // 1.
  EXPECT_EQ(b->inv + b->iflag + b->kflag + b->gflag + b->pflag, 5u);
  ASSERT_NE(b->rare().parms, nullptr);
  // Unnamed parameters are kept newest first. The bare "=" between X1 and X2 adds no entry, so the
  // list has two.
  EXPECT_STREQ(b->rare().parms->str, "X2");
  ASSERT_NE(b->rare().parms->next, nullptr);
  EXPECT_STREQ(b->rare().parms->next->str, "X1");
  EXPECT_EQ(b->rare().parms->next->next, nullptr);

  struct Want {
    const char* name;
    float value;
    unsigned ds;
  };
  // The prefixes DS- and S- expect 1, DE- and E- expect 0. A missing value is stored as -1, "1e1"
  // is read as 10, and the unit in "7ns" is skipped.
  const std::vector<Want> want = {
      {"T4", 7.0f, 0}, {"T3", 10.0f, 1}, {"T2", -1.0f, 0}, {"T1", 2.5f, 1}};  // newest first
  dsparm* d = c->rare().dsparms;
  for (const Want& w : want) {
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, w.name);
    EXPECT_FLOAT_EQ(d->value, w.value);
    EXPECT_EQ(d->ds, w.ds) << w.name;
    d = d->next;
  }
  EXPECT_EQ(d, nullptr);
  // The prefix must be in upper case: "ds-T1" is reported as unknown and stores nothing.
  EXPECT_EQ(pinnamed(g.s, "D")->rare().dsparms, nullptr);
}

// K and INV are valid on ordinary pins but refused on a map symbol, with a message that differs
// from the one for unknown words. Refusing K does not stop the parameters after it from being
// read.
TEST_F(PinRead, MapSymbolPinsTakeOnlyUnnamedAndP) {
  Group g = readgroup("SYM, F1, FMAP", "PIN, I1, I, N1, , K, P, ,=U, INV\n");
  EXPECT_EQ(g.out,
            "WARNING 30 at line 4: PIN record parameter 'K' ignored on MAP symbol.\n"
            "WARNING 30 at line 4: PIN record parameter 'INV' ignored on MAP symbol.\n");
  pin* p = g.s->pins;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pflag, 1u);
  EXPECT_EQ(p->kflag + p->inv, 0u);
  ASSERT_NE(p->rare().parms, nullptr);
  EXPECT_STREQ(p->rare().parms->str, "U");
}

// A repeat is an error and yet partly takes effect: direction and delay are replaced, but the
// signal link stays with N1. The record keyword "pin" is accepted in lower case.
TEST_F(PinRead, RepeatedPinReportsAndUpdatesTheFirstPin) {
  Group g = readgroup("SYM, U1, DFF", "PIN, A, I, N1\npin, a, O, N2, 5\n");
  EXPECT_EQ(g.out, "ERROR 19 at line 5: Pin name 'a' used multiple times on symbol U1.\n");
  ASSERT_EQ(countpins(g.s), 1);
  pin* p = g.s->pins;
  EXPECT_EQ(p->dir, 'O');
  EXPECT_DOUBLE_EQ(p->rare().dlymin, 5.0);
  ASSERT_NE(p->sig, nullptr);
  EXPECT_STREQ(p->sig->name, "N1");
  // N2 came into being but holds no pin.
  sig* n2 = lookupsig(g.net, "N2");
  ASSERT_NE(n2, nullptr);
  for (pin* q = g.s->pins; q; q = q->next) EXPECT_NE(q->sig, n2);
}

// Delays, parameter lists and PULSE data live in a record of their own, made
// only for a pin that has one: a plain pin never carries it, and a pin that
// has one takes a later zero delay like any other value.
TEST_F(PinRead, RareFieldsAreKeptAsideOnlyWhenGiven) {
  struct Case {
    const char* body;
    bool aside;
    double dlymin;
  };
  // Zero delays, flags, an empty "=" and an unknown word need no separate record, while "0:2" does
  // because its maximum is not zero. In the last entry the delay returns to 0, but the record made
  // for the earlier 2 remains.
  const Case cases[] = {
      {"PIN, D, I, N1\n", false, 0.0},
      {"PIN, D, I, N1, 0\n", false, 0.0},
      {"PIN, D, I, N1, 0:0, INV, K, G, I\n", false, 0.0},
      {"PIN, D, I, N1, , =\n", false, 0.0},
      {"PIN, D, I, N1, , ZZ\n", false, 0.0},
      {"PIN, D, I, N1, 1.5\n", true, 1.5},
      {"PIN, D, I, N1, 0:2\n", true, 0.0},
      {"PIN, D, I, N1, , =U\n", true, 0.0},
      {"PIN, D, I, N1, , DS-X=1\n", true, 0.0},
      {"PULSE, D, -, 2\nPIN, D, I, N1\n", true, 0.0},
      {"PIN, D, I, N1, 2\nPIN, D, O, N1\n", true, 0.0},
  };
  for (const Case& c : cases) {
    // Output is not compared here, since the ZZ parameter and the repeated D report messages that
    // other tests cover.
    Group g = readgroup("SYM, U1, DFF", c.body);
    pin* p = pinnamed(g.s, "D");
    ASSERT_NE(p, nullptr) << c.body;
    EXPECT_EQ(p->hasrare(), c.aside) << c.body;
    // Read for every entry, including those without a record of their own, where rare() must yield
    // zero.
    EXPECT_EQ(p->rare().dlymin, c.dlymin) << c.body;
  }
}

TEST_F(PinRead, PulseBeforePinConnectsThePinLater) {
  Group g = readgroup("SYM, U1, DFF", "PULSE, C, +, 4\nPIN, C, I, CLK\n");
  EXPECT_EQ(g.out, "");  // no ERROR 19 for a pin made by PULSE
  ASSERT_EQ(countpins(g.s), 1);
  pin* p = g.s->pins;
  // The PIN record that follows fills in direction and signal and must not reset the PULSE data
  // already stored.
  EXPECT_EQ(p->rare().pulsepol, '+');
  EXPECT_FLOAT_EQ(p->rare().pulsewidth, 4.0f);
  EXPECT_EQ(p->dir, 'I');
  ASSERT_NE(p->sig, nullptr);
  EXPECT_STREQ(p->sig->name, "CLK");
}

TEST_F(PinRead, LongPinListsFindAndMakePinsLikeShortOnes) {
  // Far more pins than a direct search handles: lookups, repeats, case and
  // PULSE-made pins must behave exactly as on a short list.
  std::string body;
  for (int i = 0; i < 100; ++i)
    body += "PIN, P" + std::to_string(i) + ", I, N" + std::to_string(i) + "\n";
  body +=
      "PULSE, X1, +, 2\n"     // 104: a new pin without a signal
      "PIN, p7, O, M7, 3\n"   // 105: repeat of P7, letter case ignored
      "PIN, x1, I, CLK\n"     // 106: connects the PULSE-made pin, no ERROR 19
      "PULSE, P99, -, 4\n"    // 107: sets the PULSE fields of an existing pin
      "PIN, P99, O, M99\n"    // 108: no ERROR 19 either: its polarity is set
      "PIN, P100, I, N100\n"  // 109
      "PIN, P100, O, N5\n";   // 110
  Group g = readgroup("SYM, U1, ADDER", body);
  EXPECT_EQ(g.out,
            "ERROR 19 at line 105: Pin name 'p7' used multiple times on symbol U1.\n"
            "ERROR 19 at line 110: Pin name 'P100' used multiple times on symbol U1.\n");
  // 100 pins from the loop plus X1 and P100. The repeated p7, P99 and P100 must not add to this.
  ASSERT_EQ(countpins(g.s), 102);
  std::vector<std::string> order;
  for (pin* p = g.s->pins; p; p = p->next) order.push_back(p->name);
  EXPECT_EQ(order[99], "P99");  // order of first mention
  EXPECT_EQ(order[100], "X1");
  EXPECT_EQ(order[101], "P100");
  // A new pin must be linked at the very end even after lookups and repeats have touched pins
  // further up the list.
  EXPECT_EQ(pinnamed(g.s, "P100")->next, nullptr);

  pin* p7 = pinnamed(g.s, "P7");
  EXPECT_EQ(p7->dir, 'O');
  EXPECT_DOUBLE_EQ(p7->rare().dlymin, 3.0);
  EXPECT_STREQ(p7->sig->name, "N7");  // keeps its first signal
  pin* x1 = pinnamed(g.s, "X1");
  EXPECT_EQ(x1->rare().pulsepol, '+');
  ASSERT_NE(x1->sig, nullptr);
  EXPECT_STREQ(x1->sig->name, "CLK");
  pin* p99 = pinnamed(g.s, "P99");
  EXPECT_EQ(p99->rare().pulsepol, '-');
  EXPECT_EQ(p99->dir, 'O');
  // The second PIN record for P99 raises no error because of the PULSE before it, but it still
  // does not move the pin from N99 to M99.
  EXPECT_STREQ(p99->sig->name, "N99");
  EXPECT_EQ(pinnamed(g.s, "P100")->sig, lookupsig(g.net, "N100"));
  EXPECT_EQ(pinnamed(g.s, "P5")->sig, lookupsig(g.net, "N5"));  // the repeat joined nothing
}

TEST_F(PinRead, PulseRecords) {
  Group g = readgroup("SYM, U1, DFF",
                      "PULSE, C, -, 12.5, extra\n"  // 4
                      "PULSE, , -, 1\n"             // 5
                      "PULSE, C\n"                  // 6
                      "PULSE, C, x, 1\n"            // 7
                      "PULSE, C, -, 1e3, more\n"    // 8
                      "PULSE, C, +\n");             // 9
  const char* e = "ERROR 25 at line ";
  // "1e3" is refused as a width, although a DS- parameter accepts exponent notation. The two kinds
  // of number are not read by the same rules.
  EXPECT_EQ(
      g.out,
      std::string(e) +
          "5: Invalid PULSE record.\n\tMissing pin name field. PULSE record ignored.\n" + e +
          "6: Invalid PULSE record.\n\tMissing or invalid polarity field. PULSE record ignored.\n" +
          e + "7: Invalid PULSE record.\n\tInvalid polarity field. PULSE record ignored.\n" + e +
          "8: Invalid PULSE record.\n\tInvalid or missing minimum width field. PULSE record "
          "ignored.\n" +
          e +
          "9: Invalid PULSE record.\n\tInvalid or missing minimum width field. PULSE record "
          "ignored.\n");
  ASSERT_EQ(countpins(g.s), 1);
  pin* p = g.s->pins;
  EXPECT_EQ(p->rare().pulsepol, '-');
  EXPECT_FLOAT_EQ(p->rare().pulsewidth, 12.5f);
  EXPECT_EQ(p->sig, nullptr);
  EXPECT_EQ(g.net->sigs, nullptr);
}

TEST_F(PinRead, CfgCommandsStayInAscendingOrder) {
  // The records are given out of order. Each command is the whole rest of its line, so "F:A:B, X"
  // stays one text with its comma.
  Group g = readgroup("SYM, C1, CLB",
                      "CFG, F:A:B, X\nCFG, B\nCFG, a10\nCFG, A9\nCFG, x\nCFG, X\nCFG, A\n");
  EXPECT_EQ(g.out, "");
  std::vector<std::string> got;
  for (cfg* c = g.s->rare().cfgs; c; c = c->next) got.push_back(c->text);
  // Sorting ignores letter case and compares digit runs as numbers, so A9 comes before a10, which
  // plain text order would reverse. "x" and "X" compare equal and keep their file order.
  EXPECT_EQ(got, (std::vector<std::string>{"A", "A9", "a10", "B", "F:A:B, X", "x", "X"}));
}

TEST_F(PinRead, CfgErrors) {
  // The symbol type is tested, so the record is refused even though it has a command.
  Group dff = readgroup("SYM, U1, DFF", "CFG, X\n");
  EXPECT_EQ(dff.out,
            "ERROR 21 at line 4: CFG records allowed only in CLB and IOB symbols.\n"
            "\tCFG record ignored.\n");
  EXPECT_EQ(dff.s->rare().cfgs, nullptr);
  TearDown();
  SetUp();
  // A command made up of blanks counts as missing, just like no field at all. Neither bad record
  // prevents the third from being stored.
  Group iob = readgroup("SYM, P1, IOB", "CFG\nCFG,   \nCFG, IN:FF\n");
  EXPECT_EQ(iob.out,
            "ERROR 20 at line 4: Missing command on CFG record.\n\tCFG record ignored.\n"
            "ERROR 20 at line 5: Missing command on CFG record.\n\tCFG record ignored.\n");
  ASSERT_NE(iob.s->rare().cfgs, nullptr);
  EXPECT_STREQ(iob.s->rare().cfgs->text, "IN:FF");
}

TEST_F(PinRead, SetupRecords) {
  // The fields are pin, clock pin, clock edge, setup time and hold time. After two good records,
  // each bad one breaks a single field, so the message shows which check caught it.
  Group g = readgroup("SYM, U1, DFF",
                      "SETUP, D, C, +, 3:4, 1\n"   // 4
                      "SETUP, D2, C, -, 2, :5\n"   // 5
                      "SETUP\n"                    // 6
                      "SETUP, D\n"                 // 7
                      "SETUP, D, C\n"              // 8
                      "SETUP, D, C, x, 3, 1\n"     // 9
                      "SETUP, D, C, +, z, 1\n"     // 10
                      "SETUP, D, C, +, 3\n"        // 11
                      "SETUP, D, C, +, 3, 1e2\n"   // 12
                      "SETUP, D, C, ++, 3, 1\n");  // 13
  const std::string e = "ERROR 27 at line ";
  const std::string m = ": Invalid SETUP record.\n\t";
  // "x" is an invalid edge, but "++" is reported as missing or invalid because it is not a single
  // character. "1e2" fails as a hold time since exponents are not accepted here.
  EXPECT_EQ(g.out, e + "6" + m + "Missing pin name field. SETUP record ignored.\n" + e + "7" + m +
                       "Missing clock pin name field. SETUP record ignored.\n" + e + "8" + m +
                       "Missing or invalid clock edge field. SETUP record ignored.\n" + e + "9" +
                       m + "Invalid clock edge field. SETUP record ignored.\n" + e + "10" + m +
                       "Missing or invalid setup time. SETUP record ignored.\n" + e + "11" + m +
                       "Missing or invalid hold time. SETUP record ignored.\n" + e + "12" + m +
                       "Missing or invalid hold time. SETUP record ignored.\n" + e + "13" + m +
                       "Missing or invalid clock edge field. SETUP record ignored.\n");
  // Two entries, newest first.
  setup* s2 = g.s->rare().setups;
  ASSERT_NE(s2, nullptr);
  setup* s1 = s2->next;
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->next, nullptr);
  EXPECT_STREQ(s1->pin, "D");
  EXPECT_STREQ(s1->clkname, "C");
  EXPECT_EQ(s1->edge, '+');
  // "3:4" gives the two setup limits, and the single hold time 1 fills both of its limits.
  EXPECT_FLOAT_EQ(s1->sumin, 3.0f);
  EXPECT_FLOAT_EQ(s1->sumax, 4.0f);
  EXPECT_FLOAT_EQ(s1->holdmin, 1.0f);
  EXPECT_FLOAT_EQ(s1->holdmax, 1.0f);
  EXPECT_STREQ(s2->pin, "D2");
  EXPECT_EQ(s2->edge, '-');
  // In ":5" the minimum is left out and reads as 0, not as a copy of the maximum.
  EXPECT_FLOAT_EQ(s2->holdmin, 0.0f);
  EXPECT_FLOAT_EQ(s2->holdmax, 5.0f);
  EXPECT_EQ(g.s->pins, nullptr);  // SETUP names pins without making them
}

}  // namespace
}  // namespace torvask
