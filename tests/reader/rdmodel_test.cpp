// MODEL groups: model symbols, their pins and timing records, external signals.
#include <cstring>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "reader/handlers.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/readtext.h"
#include "reader/setpart.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

// A netlist body after "ZEBNET, 4" and "PART, 4005": its first line is line 3.
using test::Read;
using test::symnamed;

// Adds no EOF record, so each body has to bring its own. FileEndingInsideModelGroupReportsTwice
// depends on this to cut a file off in the middle of a model symbol.
Read readbody(const std::string& body) { return test::readtext("ZEBNET, 4\nPART, 4005\n" + body); }

// Walks the pin list with a case-sensitive compare, although the reader matches pin names without
// regard to case. A hit on "Q40" after a repeated "q40" record therefore also shows that the first
// spelling was kept. Returns null when no pin has the name.
modpin* modpinnamed(modsym* m, const char* name) {
  for (modpin* p = m->pins; p; p = p->next)
    if (std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

// Copies the external signal names in list order, so a comparison with its result checks order and
// duplicates as well as presence.
std::vector<std::string> extnames(const network* net) {
  std::vector<std::string> v;
  for (modext* e = net->modexts; e; e = e->next) v.push_back(e->signame);
  return v;
}

// An IOB symbol whose model holds one IBUF with its pad pin on `pad`.
std::string iob(const char* name, const char* pad) {
  // Emits exactly eight netlist lines, with the pad pin on the fourth. Tests compute expected
  // error lines from this: a block starting at 19 has its pad pin at 19 + 3 = 22. Adding or
  // removing a line here shifts those numbers.
  return std::string("SYM, ") + name + ", IOB\nMODEL\nSYM, B1, IBUF\nPIN, I, I, " + pad +
         "\nPIN, O, O, N7\nEND\nENDMOD\nEND\n";
}

using ModelRead = RunTest;

// Reads one MODEL group that holds two model symbols with USER and HIER records between them. The
// empty output expected below shows that both records are accepted at that place, while HIER
// inside a model symbol is an error, as RecordPlacementInsideModelGroups checks.
TEST_F(ModelRead, ModelSymbolsPinsAndExternalSignal) {
  Read r = readbody(
      "SYM, IO1, IOB\n"                       // 3
      "MODEL\n"                               // 4
      "SYM, B1, IBUF, FAST, INIT=R\n"         // 5
      "PIN, I, i, PAD7, 1:2, INV, K, ,=U1\n"  // 6
      "PIN, O, O, N7\n"                       // 7
      "SETUP, I, O, +, 1, 2\n"                // 8
      "PULSE, O, -, 3\n"                      // 9
      "PWR, 0, GND\n"                         // 10
      "END\n"                                 // 11
      "USER, in model\n"                      // 12
      "HIER, skipped\n"                       // 13
      "SYM, B2, OBUF\n"                       // 14
      "END\n"                                 // 15
      "ENDMOD\n"                              // 16
      "END\n"                                 // 17
      "EOF\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  sym* io1 = symnamed(r.net->syms, "IO1");
  ASSERT_NE(io1, nullptr);
  modsym* b1 = io1->rare().model;
  ASSERT_NE(b1, nullptr);
  ASSERT_NE(b1->next, nullptr);
  EXPECT_STREQ(b1->next->name, "B2");  // file order
  // The back pointer leads to the enclosing IOB symbol, not to a neighbour in the model list.
  EXPECT_EQ(b1->sym, io1);
  EXPECT_STREQ(b1->name, "B1");
  // prim is an index into the table returned by prims(), so the type is checked through the
  // table's name instead of a fixed number.
  EXPECT_STREQ(prims()[b1->prim].name, "IBUF");
  EXPECT_EQ(b1->speed, speedclass::FAST);
  EXPECT_STREQ(b1->init, "R");

  modpin* pi = modpinnamed(b1, "I");
  modpin* po = modpinnamed(b1, "O");
  ASSERT_NE(pi, nullptr);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(b1->pins, pi);
  // The record says "i"; directions are stored in upper case.
  EXPECT_EQ(pi->dir, 'I');
  EXPECT_STREQ(pi->signame, "PAD7");
  EXPECT_DOUBLE_EQ(pi->dlymin, 1.0);
  EXPECT_DOUBLE_EQ(pi->dlymax, 2.0);
  EXPECT_EQ(pi->inv, 1u);
  EXPECT_EQ(pi->kflag, 1u);
  ASSERT_NE(pi->parms, nullptr);
  EXPECT_STREQ(pi->parms->str, "U1");
  // The PULSE record comes after the PIN record for O and must land on that same pin, not on a
  // second one.
  EXPECT_EQ(po->pulsepol, '-');
  EXPECT_FLOAT_EQ(po->pulsewidth, 3.0f);
  ASSERT_NE(b1->setups, nullptr);
  EXPECT_STREQ(b1->setups->pin, "I");
  // The SETUP record was read inside B1, so it belongs to the model symbol. Finding it on IO1
  // would mean that the record went to the enclosing symbol.
  EXPECT_EQ(io1->rare().setups, nullptr);

  // Model pins name signals as text only: the one signal is the PWR record's.
  ASSERT_NE(r.net->sigs, nullptr);
  EXPECT_STREQ(r.net->sigs->name, "GND");
  // PAD7 and N7 would follow GND in this list if model pins created signals the way ordinary
  // symbol pins do.
  EXPECT_EQ(r.net->sigs->next, nullptr);
  EXPECT_EQ(io1->pins, nullptr);
  ASSERT_NE(r.net->gnd, nullptr);
  EXPECT_STREQ(r.net->gnd->name, "GND");
  ASSERT_NE(r.net->users, nullptr);
  EXPECT_STREQ(r.net->users->str, "in model");

  EXPECT_EQ(extnames(r.net), (std::vector<std::string>{"PAD7"}));
  EXPECT_EQ(r.net->modexts->sym, io1);
}

// Covers both sides of the rule: a signal claimed by two IOBs is an error, but two model symbols
// inside one IOB may share it.
TEST_F(ModelRead, TwoIobsClaimingOneExternalSignal) {
  Read r = readbody(iob("IO1", "PAD7") + iob("IO1B", "PAD8") +  // lines 3..10, 11..18
                    iob("IO2", "pad7") +                        // 19..26: pad pin on line 22
                    "SYM, IO3, IOB\nMODEL\nSYM, B1, IBUF\nPIN, I, I, PAD9\nEND\n"  // 27..31
                    "SYM, B2, IBUF\nPIN, I, I, PAD9\nEND\nENDMOD\nEND\n"           // 32..36
                    "EOF\n");
  // The clash is found without regard to letter case, and the message quotes the later spelling,
  // 'pad7' against the stored 'PAD7'. PAD9, used twice within IO3, gives no message.
  EXPECT_EQ(r.out,
            "ERROR 40 at line 22: Two different IOBs use the same external signal 'pad7'.\n");
  // Newest first. The rejected claim by IO2 adds no entry, and the two uses of PAD9 in IO3 give
  // one entry between them.
  EXPECT_EQ(extnames(r.net), (std::vector<std::string>{"PAD9", "PAD8", "PAD7"}));
  EXPECT_EQ(r.rc, -1);
}

// Both networks exist at the same time and different IOBs claim PAD7 in each. A list shared
// between networks would report ERROR 40 during the second read.
TEST_F(ModelRead, ExternalSignalsAreKeptPerNetwork) {
  Read a = readbody(iob("IO1", "PAD7") + "EOF\n");
  Read b = readbody(iob("IO2", "PAD7") + "EOF\n");
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(b.out, "");
  EXPECT_EQ(extnames(b.net), (std::vector<std::string>{"PAD7"}));
}

// A rejected SYM record must take its whole group with it. If the PIN and END records after
// 'ADDER8' were still handled, they would produce messages of their own, and the expected output
// has none.
TEST_F(ModelRead, RejectedModelSymbols) {
  Read r = readbody(
      "SYM, IO1, IOB\nMODEL\n"   // 3, 4
      "SYM, M1, ADDER8, FAST\n"  // 5
      "PIN, I, I, X\n"           // 6
      "END\n"                    // 7
      "SYM, , IBUF\nEND\n"       // 8, 9
      "SYM, M3\nEND\n"           // 10, 11
      "SYM, M4, IBUF\nEND\n"     // 12, 13
      "ENDMOD\nEND\nEOF\n");
  EXPECT_EQ(r.out,
            "ERROR 17 at line 5: Unknown symbol type 'ADDER8'. SYM record ignored.\n"
            "ERROR 17 at line 8: Missing name on SYM record.\n\tSYM record ignored.\n"
            "ERROR 17 at line 10: Missing type on SYM record.\n\tSYM record ignored.\n");
  sym* io1 = symnamed(r.net->syms, "IO1");
  ASSERT_NE(io1, nullptr);
  ASSERT_NE(io1->rare().model, nullptr);
  EXPECT_STREQ(io1->rare().model->name, "M4");
  // M4 stands alone in the list, so the three rejected symbols left no empty entries in front of
  // it or behind it.
  EXPECT_EQ(io1->rare().model->next, nullptr);
}

// Puts the parameters on one long SYM record, so each warning carries the same line and their
// order must follow the order of the parameters.
TEST_F(ModelRead, ModelSymbolParameters) {
  Read r = readbody(
      "SYM, C1, CLB\nMODEL\n"  // 3, 4
      "SYM, M2, DFF, FAST, SLOW, DOUBLE, BLKNM, BLKNM=B, LOC=CLB_R1C1, LOC<>CLB_R2C2, "
      "FILE=x, FILE, MODE=4, THI=5ns, FREQ=2MHz, NODELAY, INTERNAL, ,=P1, GROUP=g\n"  // 5
      "END\nENDMOD\nEND\nEOF\n");
  // A parameter that needs a value is unknown without one: bare BLKNM and bare FILE are reported
  // that way, while BLKNM=B is stored and FILE=x has its own message.
  EXPECT_EQ(r.out,
            "WARNING 30 at line 5: Unknown SYM record parameter 'DOUBLE' ignored.\n"
            "WARNING 30 at line 5: Unknown SYM record parameter 'BLKNM' ignored.\n"
            "WARNING 30 at line 5: Extra LOC parameter 'CLB_R2C2' found on\n"
            "\tsymbol 'M2' will be ignored\n"
            "WARNING 30 at line 5: FILE parameter on SYM record ignored.\n"
            "\t(Non-flattened design?)\n"
            "WARNING 30 at line 5: Unknown SYM record parameter 'FILE' ignored.\n");
  modsym* m = symnamed(r.net->syms, "C1")->rare().model;
  ASSERT_NE(m, nullptr);
  // FAST comes before SLOW on the record; the last speed word wins.
  EXPECT_EQ(m->speed, speedclass::SLOW);
  EXPECT_EQ(m->nodelay + m->internal, 2u);
  EXPECT_STREQ(m->blknm, "B");
  ASSERT_NE(m->loc, nullptr);
  // The first LOC stays and the later LOC<>CLB_R2C2 is dropped with a warning. The stored text
  // includes the "LOC=" prefix, whereas the warning quotes just the part after the operator.
  EXPECT_STREQ(m->loc->text, "LOC=CLB_R1C1");
  EXPECT_NE(m->loc->locs, nullptr);
  EXPECT_EQ(m->mode, 4);
  EXPECT_FLOAT_EQ(m->thi, 5.0f);
  // FREQ=2MHz follows THI=5ns on the record and must leave this value as THI set it.
  EXPECT_EQ(m->ns, 1u);
  EXPECT_FLOAT_EQ(m->freq, 2.0f);
  ASSERT_NE(m->parms, nullptr);
  EXPECT_STREQ(m->parms->str, "P1");
  EXPECT_STREQ(m->group, "g");
}

// Feeds bad, incomplete and repeated PIN records to one model symbol. The fields are judged from
// left to right, so each bad record gives a single message about its first faulty field.
TEST_F(ModelRead, ModelPinRecords) {
  Read r = readbody(
      "SYM, IO1, IOB\nMODEL\nSYM, B1, IBUF\n"  // 3..5
      "PIN, , I, N1\n"                         // 6
      "PIN, I\n"                               // 7
      "PIN, I, B, N1\n"                        // 8
      "PIN, I, I, N1, x\n"                     // 9
      "PIN, I, I\n"                            // 10: silently dropped
      "PIN, O, O, N1, , P, DS-T=3, DE-T\n"     // 11
      "PIN, o, I, N2\n"                        // 12
      "END\nENDMOD\nEND\nEOF\n");
  const std::string e = "ERROR 18 at line ";
  EXPECT_EQ(r.out,
            e + "6: Invalid PIN record.\n\tMissing name field. PIN record ignored.\n" + e +
                "7: Invalid PIN record.\n\tMissing or invalid direction field. PIN record "
                "ignored.\n" +
                e + "8: Invalid PIN record.\n\tInvalid direction field. PIN record ignored.\n" + e +
                "9: Invalid PIN record.\n\tNon-numeric delay field. PIN record ignored.\n" +
                "WARNING 30 at line 11: Unknown PIN record parameter 'P' ignored.\n"
                "ERROR 19 at line 12: Pin name 'o' used multiple times on symbol 'B1'.\n");
  modsym* b1 = symnamed(r.net->syms, "IO1")->rare().model;
  ASSERT_NE(b1, nullptr);
  ASSERT_NE(b1->pins, nullptr);
  modpin* o = b1->pins;
  // Seven records leave one pin: the rejected ones create nothing, and "o" is matched to "O"
  // without regard to case.
  EXPECT_EQ(o->next, nullptr);
  EXPECT_STREQ(o->name, "O");
  EXPECT_EQ(o->dir, 'I');  // updated by the repeated record
  // A repeated model pin takes the new signal name. An ordinary symbol pin keeps its first signal
  // instead, as RepeatedPinReportsAndUpdatesTheFirstPin shows.
  EXPECT_STREQ(o->signame, "N2");
  // The parameter list is newest first, so DE-T, the last on the record, comes before DS-T=3.
  // Having no value, it is stored with -1.
  dsparm* d = o->dsparms;
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "T");
  EXPECT_EQ(d->ds, 0u);
  EXPECT_FLOAT_EQ(d->value, -1.0f);
  ASSERT_NE(d->next, nullptr);
  EXPECT_EQ(d->next->ds, 1u);
  EXPECT_FLOAT_EQ(d->next->value, 3.0f);
  EXPECT_EQ(r.net->modexts, nullptr);  // no pad pin was read
}

TEST_F(ModelRead, LongModelsKeepFileOrderAndFindRepeatedPins) {
  // Many model symbols, in two MODEL groups of one symbol, and one model
  // symbol with far more pins than a direct search handles.
  std::string body = "SYM, IO1, IOB\nMODEL\nSYM, M0, DFF\nEND\nENDMOD\nMODEL\n";       // 3..8
  for (int i = 1; i < 60; ++i) body += "SYM, M" + std::to_string(i) + ", DFF\nEND\n";  // ..126
  body += "SYM, B1, IBUF\n";                                                           // 127
  for (int i = 0; i < 80; ++i) body += "PIN, Q" + std::to_string(i) + ", O, S\n";      // ..207
  body +=
      "PULSE, C, -, 2\n"    // 208
      "PIN, q40, I, T\n"    // 209: repeat, letter case ignored
      "PIN, c, I, K\n"      // 210: the PULSE-made pin, no ERROR 19
      "PIN, I, I, PAD1\n"   // 211: the pad pin, after the long list
      "PIN, Q79, I, U\n"    // 212
      "END\nENDMOD\nEND\n"  // 213..215
      "SYM, IO2, IOB\nMODEL\nSYM, B2, IBUF\nPIN, I, I, pad1\nEND\nENDMOD\nEND\n"  // 216..222
      "EOF\n";
  Read r = readbody(body);
  // Repeats are reported for pins in the middle and at the end of the long list. The pad pin of
  // B1, read after more than 80 pins, must still be registered, or IO2's 'pad1' would pass without
  // ERROR 40.
  EXPECT_EQ(r.out,
            "ERROR 19 at line 209: Pin name 'q40' used multiple times on symbol 'B1'.\n"
            "ERROR 19 at line 212: Pin name 'Q79' used multiple times on symbol 'B1'.\n"
            "ERROR 40 at line 219: Two different IOBs use the same external signal 'pad1'.\n");
  sym* io1 = symnamed(r.net->syms, "IO1");
  ASSERT_NE(io1, nullptr);
  std::vector<std::string> order;
  modsym* b1 = nullptr;
  for (modsym* m = io1->rare().model; m; m = m->next) {
    order.push_back(m->name);
    EXPECT_EQ(m->sym, io1);
    // The last symbol in the list is taken as B1. The size check below stops the test on an empty
    // list, before the null pointer could be used.
    if (m->next == nullptr) b1 = m;
  }
  // M0 from the first MODEL group, M1 to M59 and B1 from the second: 1 + 59 + 1 = 61. The second
  // group appends to the list instead of replacing it.
  ASSERT_EQ(order.size(), 61u);
  EXPECT_EQ(order[0], "M0");
  EXPECT_EQ(order[59], "M59");
  EXPECT_EQ(order[60], "B1");

  std::vector<std::string> pins;
  for (modpin* p = b1->pins; p; p = p->next) pins.push_back(p->name);
  ASSERT_EQ(pins.size(), 82u);
  EXPECT_EQ(pins[79], "Q79");
  // C holds the place given by its PULSE record, before I, although its PIN record came later.
  EXPECT_EQ(pins[80], "C");
  EXPECT_EQ(pins[81], "I");
  modpin* q40 = modpinnamed(b1, "Q40");
  EXPECT_EQ(q40->dir, 'I');
  EXPECT_STREQ(q40->signame, "T");
  modpin* c = modpinnamed(b1, "C");
  EXPECT_EQ(c->pulsepol, '-');
  EXPECT_STREQ(c->signame, "K");
  EXPECT_EQ(extnames(r.net), (std::vector<std::string>{"PAD1"}));
}

// Walks through misplaced records at three levels: between model symbols, inside a model symbol,
// and back in the CLB group. The reader must find its way again after each one for the next
// message to come out right.
TEST_F(ModelRead, RecordPlacementInsideModelGroups) {
  Read r = readbody(
      "SYM, C1, CLB\n"   // 3
      "MODEL\n"          // 4
      "CFG, X\n"         // 5: ERROR 4
      "PIN, A, I, N1\n"  // 6: ERROR 4
      "SYM, M1, DFF\n"   // 7
      "CFG, X\n"         // 8: ERROR 7
      "ENDMOD\n"         // 9: ERROR 7
      "HIER, h\n"        // 10: internal line
      "EOF\n"            // 11: ERROR 8, goes on
      "END\n"            // 12
      "BUS, b\n"         // 13: counted internal error
      "EOF\n"            // 14: ends the MODEL group silently
      "CFG, F:A\n"       // 15: back in the CLB group
      "END\n"            // 16
      "EOF\n");
  // The two internal errors carry no line of their own. The WARNING 11 after each comes from the
  // unread rest of the same record and shows where it was.
  EXPECT_EQ(r.out,
            "ERROR 4 at line 5: Symbol sub-record outside of symbol group.\n\tRecord ignored.\n"
            "ERROR 4 at line 6: Symbol sub-record outside of symbol group.\n\tRecord ignored.\n"
            "ERROR 7 at line 8: Illegal record inside MODEL group.\n\tRecord ignored.\n"
            "ERROR 7 at line 9: Illegal record inside MODEL group.\n\tRecord ignored.\n"
            "INTERNAL ERROR: Bad rectype 16 in netread()\n"
            "WARNING 11 at line 10: Input ignored: ' h'.\n"
            "ERROR 8 at line 11: Premature EOF record in MODEL group.\n"
            "INTERNAL ERROR: Unknown record type 17 in rdmod()\n"
            "WARNING 11 at line 13: Input ignored: ' b'.\n");
  // Four placement errors, one premature EOF and the BUS line make 6. The HIER message and the
  // warnings are not counted.
  EXPECT_EQ(errcnt(), 6);  // the BUS line counts
  EXPECT_EQ(r.rc, -1);
  sym* c1 = symnamed(r.net->syms, "C1");
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c1->rare().cfgs, nullptr);
  // The CFG record was accepted by the CLB, which proves that the second EOF ended the MODEL group
  // and nothing more.
  EXPECT_STREQ(c1->rare().cfgs->text, "F:A");
  // Neither the misplaced PIN record naming N1 nor the BUS record b may leave a signal behind.
  EXPECT_EQ(r.net->sigs, nullptr);
}

TEST_F(ModelRead, FileEndingInsideModelGroupReportsTwice) {
  Read r = readbody("SYM, IO1, IOB\nMODEL\nSYM, B1, IBUF\nPIN, I, I, PAD1\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out,
            "ERROR 9 at line 7: Premature End-of-file. No EOF record found.\n"
            "ERROR 9 at line 7: Premature End-of-file. No EOF record found.\n");
  sym* io1 = symnamed(r.net->syms, "IO1");
  ASSERT_NE(io1, nullptr);
  ASSERT_NE(io1->rare().model, nullptr);  // the cut model symbol stays
  EXPECT_NE(io1->rare().model->pins, nullptr);
}

}  // namespace
}  // namespace torvask
