// Symbol groups: SYM records, their parameters, the group loop, BITCFG lines.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/accesscount.h"
#include "common/testutil.h"
#include "common/workcount.h"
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

using test::exit_code_of;
using test::RunTest;
using test::stdout_of;

// A netlist body read after "ZEBNET, 4" and "PART, 4005": its first line is line 3.
using test::Read;
using test::symnamed;

Read readbody(const std::string& body, const char* part = "4005") {
  return test::readtext(std::string("ZEBNET, 4\nPART, ") + part + "\n" + body);
}

// Keeps the order of the list, so a comparison with the result checks filing order as well as
// content. A null list gives an empty vector.
std::vector<std::string> names(sym* list) {
  std::vector<std::string> v;
  for (sym* s = list; s; s = s->next) v.push_back(s->name);
  return v;
}

// Goes through the symbol's index into the type table, so it yields the table's spelling and not
// the one in the record: a symbol written as dff gives "DFF".
const char* rowof(const sym* s) { return prims()[s->prim].name; }

using SymRead = RunTest;

// The type alone decides the list: DFF and AND have a row of their own in the type table, while
// ADDER8 and adder9 do not and go to macros. Each new symbol is put at the head of its list, so
// file order U1, U3 reads back as U3, U1.
TEST_F(SymRead, PrimitivesAndNonPrimitivesAreFiledApartNewestFirst) {
  Read r = readbody(
      "SYM, U1, dff, INIT=R\nEND\n"
      "SYM, U2, ADDER8\nEND\n"
      "SYM, U3, AND\nEND\n"
      "SYM, U4, adder9\nEND\n"
      "EOF\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(names(r.net->syms), (std::vector<std::string>{"U3", "U1"}));
  EXPECT_EQ(names(r.net->macros), (std::vector<std::string>{"U4", "U2"}));

  sym* u1 = symnamed(r.net->syms, "U1");
  EXPECT_STREQ(rowof(u1), "DFF");
  EXPECT_EQ(u1->macro, 0u);
  // rare() can be read on a symbol that was given no record of its own; it then shows unset
  // values, here a null type.
  EXPECT_EQ(u1->rare().type, nullptr);
  EXPECT_STREQ(u1->init, "R");

  sym* u4 = symnamed(r.net->macros, "U4");
  EXPECT_EQ(u4->macro, 1u);
  EXPECT_STREQ(u4->rare().type, "adder9");  // as written
  // A type with no row of its own takes the MACRO row. That is why messages about an ADDER8 symbol
  // name its type as 'MACRO', while the written word survives only in rare().type.
  EXPECT_EQ(u4->prim, symtype(r.net, "MACRO"));
}

// The macro flag and the macros list are not the same thing. The word macro finds its own row, so
// the symbol is filed with the non-primitives, yet the flag stays 0 and no type text is kept.
TEST_F(SymRead, TypeWrittenAsMacroIsNonPrimitiveWithoutKeptType) {
  Read r = readbody("SYM, M1, macro, FILE=sub\nEND\nEOF\n");
  sym* m = symnamed(r.net->macros, "M1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->macro, 0u);
  EXPECT_EQ(m->rare().type, nullptr);
  // FILE is refused here although the symbol is in the macros list; an ADDER8 symbol, whose flag
  // is 1, keeps it.
  EXPECT_EQ(m->rare().file, nullptr);
  EXPECT_EQ(r.out,
            "WARNING 30 at line 3: FILE parameter will be ignored on 'M1' SYM, type 'MACRO'.\n"
            "\t(Non-flattened design?)\n");
}

TEST_F(SymRead, RejectedGroupIsPassedOverUpToTheFirstEnd) {
  Read r = readbody(
      "SYM, U1\n"            // 3: no type
      "PIN, A, I, N1\n"      // 4
      "MODEL\n"              // 5
      "SYM, B1, IBUF\n"      // 6
      "FOO\n"                // 7: unknown keywords still reported
      "END\n"                // 8: ends the skip
      "PIN, B, I, N2\n"      // 9: file level again
      "SYM, , DFF\n"         // 10: no name
      "END\n"                // 11
      "SYM, U2, DFF\nEND\n"  // 12, 13
      "EOF\n");
  EXPECT_EQ(r.out,
            "ERROR 17 at line 3: Missing type on SYM record.\n\tSYM record ignored.\n"
            "ERROR 10 at line 7: Unknown record type 'FOO'. Record ignored.\n"
            "ERROR 4 at line 9: Symbol sub-record outside of symbol group.\n\tRecord ignored.\n"
            "ERROR 17 at line 10: Missing name on SYM record.\n\tSYM record ignored.\n");
  EXPECT_EQ(names(r.net->syms), (std::vector<std::string>{"U2"}));
  EXPECT_EQ(r.net->macros, nullptr);
  EXPECT_EQ(r.net->sigs, nullptr);  // no pin of the skipped group was read
  EXPECT_EQ(errcnt(), 4);
}

// One SYM record per case; `check` sees the symbol read.
struct ParmCase {
  const char* record;  // the SYM record, on line 3
  const char* out;     // everything printed
  // May be null when only the printed text matters, as for the unknown parameter Bogus; the loop
  // tests it before the call.
  std::function<void(const sym*)> check;
};

// Parameters are applied from left to right, so a repeated one normally overwrites the earlier:
// SLOW, FAST ends as FAST. LOC is the exception, where the first one kept wins and later ones are
// warned about. Warnings name the type row, not the word in the record.
TEST_F(SymRead, ParametersApplyByKindAndWarnOtherwise) {
  const std::vector<ParmCase> cases = {
      {"SYM, U1, DFF, FAST",
       "WARNING 30 at line 3: FAST parameter will be ignored on SYM 'U1', type 'DFF'.\n",
       [](const sym* s) { EXPECT_EQ(s->speed, speedclass::NONE); }},
      {"SYM, U1, IOB, FAST", "", [](const sym* s) { EXPECT_EQ(s->speed, speedclass::FAST); }},
      {"SYM, U1, IOB, SLOW, FAST", "", [](const sym* s) { EXPECT_EQ(s->speed, speedclass::FAST); }},
      {"SYM, U1, OBUF, FAST, MEDSLOW, SLOW", "",
       [](const sym* s) { EXPECT_EQ(s->speed, speedclass::SLOW); }},
      {"SYM, U1, ADDER, internal, double, decode, nodelay, def=X, mode=3, eqn=A*B", "",
       [](const sym* s) {
         // The sum reaches 4 only when all four flags were set to 1, so one check covers them. The
         // record writes the names in lower case, which shows that letter case does not matter.
         EXPECT_EQ(s->internal + s->dbl + s->decode + s->nodelay, 4u);
         EXPECT_STREQ(s->rare().def, "X");
         EXPECT_EQ(s->rare().mode, 3);
         EXPECT_STREQ(s->rare().eqn, "A*B");
       }},
      {"SYM, U1, PULLUP, DOUBLE", "", [](const sym* s) { EXPECT_EQ(s->dbl, 1u); }},
      {"SYM, U1, WAND, DECODE", "", [](const sym* s) { EXPECT_EQ(s->decode, 1u); }},
      {"SYM, U1, CARRY, MODE=-2x", "", [](const sym* s) { EXPECT_EQ(s->rare().mode, -2); }},
      {"SYM, U1, INFF, NODELAY", "", [](const sym* s) { EXPECT_EQ(s->nodelay, 1u); }},
      {"SYM, U1, IBUF, NODELAY",
       "WARNING 30 at line 3: NODELAY parameter will be ignored on SYM 'U1', type 'IBUF'.\n",
       [](const sym* s) { EXPECT_EQ(s->nodelay, 0u); }},
      {"SYM, U1, IBUF, FREQ=10MHz, PERIOD=2.5", "",
       [](const sym* s) {
         // Only the leading number counts: the unit in 10MHz is dropped without a message.
         EXPECT_FLOAT_EQ(s->rare().freq, 10.0f);
         EXPECT_FLOAT_EQ(s->rare().period, 2.5f);
       }},
      {"SYM, U1, AND, FREQ=10",
       "WARNING 30 at line 3: FREQ parameter will be ignored on SYM 'U1', type 'AND'.\n",
       [](const sym* s) { EXPECT_FLOAT_EQ(s->rare().freq, -1.0f); }},
      {"SYM, U1, DFF, THI=10ns, TLO=20", "",
       [](const sym* s) {
         EXPECT_FLOAT_EQ(s->rare().thi, 10.0f);
         EXPECT_FLOAT_EQ(s->rare().tlo, 20.0f);
         // THI and TLO share this one flag, and each of them writes it. THI=10ns sets it to 1,
         // then TLO=20 puts it back to 0; the next case turns the order round and ends with 1.
         EXPECT_EQ(s->ns, 0u);
       }},
      {"SYM, U1, DFF, TLO=20, THI=10ns", "", [](const sym* s) { EXPECT_EQ(s->ns, 1u); }},
      {"SYM, U1, AND, BLKNM=B1",
       "WARNING 30 at line 3: BLKNM parameter will be ignored on SYM 'U1', type 'AND'.\n",
       [](const sym* s) { EXPECT_EQ(s->blknm, nullptr); }},
      {"SYM, U1, DFF, BLKNM",
       "WARNING 30 at line 3: BLKNM parameter will be ignored on SYM 'U1', type 'DFF'.\n",
       [](const sym* s) { EXPECT_EQ(s->blknm, nullptr); }},
      {"SYM, U1, DFF, BLKNM=B1, INIT=S, INIT=R, GROUP=g, SIZE=s, ALIGN=a", "",
       [](const sym* s) {
         EXPECT_STREQ(s->blknm, "B1");
         EXPECT_STREQ(s->init, "R");  // the later one wins
         EXPECT_STREQ(s->rare().group, "g");
         EXPECT_STREQ(s->rare().size, "s");
         EXPECT_STREQ(s->rare().align, "a");
       }},
      {"SYM, U1, ADDER8, FILE=add8", "",
       [](const sym* s) { EXPECT_STREQ(s->rare().file, "add8"); }},
      {"SYM, U1, DFF, FILE=add8",
       "WARNING 30 at line 3: FILE parameter will be ignored on 'U1' SYM, type 'DFF'.\n"
       "\t(Non-flattened design?)\n",
       [](const sym* s) { EXPECT_EQ(s->rare().file, nullptr); }},
      {"SYM, U1, ADDER8, FILE",
       "WARNING 30 at line 3: FILE parameter will be ignored on SYM 'U1', type 'MACRO'.\n",
       [](const sym* s) { EXPECT_EQ(s->rare().file, nullptr); }},
      {"SYM, U1, DFF, HIERG=0, HIERG=x", "", [](const sym* s) { EXPECT_EQ(s->hierg, -1); }},
      {"SYM, U1, DFF, HIERG=5", "", [](const sym* s) { EXPECT_EQ(s->hierg, 5); }},
      {"SYM, U1, DFF, HIERG",
       "WARNING 30 at line 3: HIERG parameter will be ignored on SYM 'U1', type 'DFF'.\n",
       [](const sym* s) { EXPECT_EQ(s->hierg, -1); }},
      {"SYM, U1, DFF, ,=ABC, ,=, ,=DEF", "",
       [](const sym* s) {
         // Three parameters without a name were given, but the bare "=" has no value and makes no
         // entry, so the list holds two. The empty fields between them are passed over.
         ASSERT_NE(s->rare().parms, nullptr);
         EXPECT_STREQ(s->rare().parms->str, "DEF");  // newest first
         ASSERT_NE(s->rare().parms->next, nullptr);
         EXPECT_STREQ(s->rare().parms->next->str, "ABC");
         EXPECT_EQ(s->rare().parms->next->next, nullptr);
       }},
      {"SYM, U1, DFF, Bogus=1",
       "WARNING 30 at line 3: Unknown SYM record parameter 'Bogus' ignored.\n", nullptr},
      {"SYM, U1, FMAP, MAP=PXX",
       "WARNING 30 at line 3: Unknown MAP symbol type 'PXX' for SYM 'U1'.\n"
       "\t\tWill use default MAP type 'PUC'.\n",
       [](const sym* s) { EXPECT_EQ(s->maptype, 0); }},
      {"SYM, U1, HMAP, MAP=PLC",
       "WARNING 30 at line 3: Invalid MAP symbol type 'PLC' for HMAP symbol 'U1'.\n"
       "\t\tWill use default MAP type 'PUC'.\n",
       [](const sym* s) { EXPECT_EQ(s->maptype, 0); }},
      {"SYM, U1, HMAP, MAP=puo", "", [](const sym* s) { EXPECT_EQ(s->maptype, 2); }},
      {"SYM, U1, DFF, MAP=PLC",
       "WARNING 30 at line 3: MAP parameter will be ignored on SYM 'U1', type 'DFF'.\n",
       [](const sym* s) { EXPECT_EQ(s->maptype, -1); }},
      {"SYM, U4, CLB, LOC=CLB_R1C1, LOC=CLB_R2C2",
       "WARNING 30 at line 3: Extra LOC 'CLB_R2C2' parameter will be ignored on SYM 'U4', type "
       "'CLB'.\n",
       [](const sym* s) {
         ASSERT_NE(s->loc, nullptr);
         // The stored text includes the keyword and its operator, not just the value.
         EXPECT_STREQ(s->loc->text, "LOC=CLB_R1C1");
         // For a primitive such as CLB the text is also parsed, so a parsed location hangs off the
         // entry.
         ASSERT_NE(s->loc->locs, nullptr);
       }},
      {"SYM, U1, DFF, LOC",
       "WARNING 30 at line 3: LOC parameter will be ignored on SYM 'U1', type 'DFF'.\n",
       [](const sym* s) { EXPECT_EQ(s->loc, nullptr); }},
      {"SYM, U1, ADDER8, LOC<>AA, LOC=BB",
       "WARNING 30 at line 3: Extra LOC 'BB' parameter will be ignored on SYM 'U1', type "
       "'MACRO'.\n",
       [](const sym* s) {
         // A non-primitive keeps the text unparsed.
         ASSERT_NE(s->loc, nullptr);
         // The "<>" operator stays in the text as well, so the excluding form can still be told
         // from "LOC=".
         EXPECT_STREQ(s->loc->text, "LOC<>AA");
         EXPECT_EQ(s->loc->locs, nullptr);
       }},
  };
  for (const ParmCase& c : cases) {
    SCOPED_TRACE(c.record);
    // The cases share one test body, so the fixture is torn down and set up by hand to start each
    // of them afresh. The order matters: the framework's own SetUp is undone first, and its final
    // TearDown then meets the last SetUp made here.
    test::RunTest::TearDown();
    test::RunTest::SetUp();
    Read r = readbody(std::string(c.record) + "\nEND\nEOF\n");
    EXPECT_EQ(r.out, c.out);
    // Each case reads a single symbol, so whichever of the two lists is not empty holds it.
    sym* s = r.net->syms ? r.net->syms : r.net->macros;
    ASSERT_NE(s, nullptr);
    if (c.check) c.check(s);
  }
}

// A value that fails to parse must leave the symbol's location null. If it left an entry behind,
// the good second LOC would be refused as an extra one and its position lost.
TEST_F(SymRead, FailedLocParseLetsALaterLocCountAsFirst) {
  // The first value does not parse as a block location; the second one does.
  Read r = readbody("SYM, U1, CLB, LOC=**, LOC=CLB_R2C2\nEND\nEOF\n");
  sym* s = symnamed(r.net->syms, "U1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(r.out.find("Extra LOC"), std::string::npos) << r.out;
  // Only the warning number is looked for, so the wording of the parse message may change without
  // breaking this test.
  EXPECT_NE(r.out.find("WARNING 31"), std::string::npos) << r.out;
  ASSERT_NE(s->loc, nullptr);
  EXPECT_STREQ(s->loc->text, "LOC=CLB_R2C2");
}

// Most parameters, SETUP and CFG records and what only a non-primitive symbol
// has live in a record of their own, made only for a symbol given one of
// them; the name, type row, flags, BLKNM, LOC, INIT, MAP and HIERG never make it.
TEST_F(SymRead, RareFieldsAreKeptAsideOnlyWhenGiven) {
  struct Case {
    // Holds the SYM record and any sub-records; the loop adds END and EOF.
    const char* group;
    bool aside;
  };
  // The first row also has a bare "=" and the unknown name ZZ: neither stores anything, so neither
  // may create the extra record. The MACRO and ADDER8 rows differ because only ADDER8 has a type
  // text to keep.
  const Case cases[] = {
      {"SYM, U1, DFF, INIT=R, BLKNM=B, HIERG=3, =, ZZ\nPIN, D, I, N1\n", false},
      {"SYM, U1, OBUF, FAST, INTERNAL, LOC=P12\n", false},
      {"SYM, U1, FMAP, MAP=PLO\n", false},
      {"SYM, U1, MACRO\n", false},
      {"SYM, U1, DFF, =u\n", true},
      {"SYM, U1, DFF, GROUP=G\n", true},
      {"SYM, U1, DFF, FREQ=1\n", true},
      {"SYM, U1, ADDER8\n", true},
      {"SYM, U1, CLB\nCFG, F:A\n", true},
      {"SYM, U1, DFF\nSETUP, D, C, +, 1, 1\n", true},
  };
  for (const Case& c : cases) {
    Read r = readbody(std::string(c.group) + "END\nEOF\n");
    sym* s = r.net->syms ? r.net->syms : r.net->macros;
    ASSERT_NE(s, nullptr) << c.group;
    // The printed text is shown on failure but not compared, because some rows do cause warnings.
    EXPECT_EQ(s->hasrare(), c.aside) << c.group << r.out;
  }
}

// MAP=PLO marks the pins of its symbol with pflag 1, while MAP=PUO leaves them at 0. The mark
// comes from the SYM record, not from anything written on the PIN records.
TEST_F(SymRead, LockedMapSymbolLocksAllItsPins) {
  Read r = readbody(
      "SYM, F1, FMAP, MAP=PLO\nPIN, I1, I, A\nPIN, O, O, B\nEND\n"
      "SYM, F2, FMAP, MAP=PUO\nPIN, I1, I, A\nEND\n"
      "EOF\n");
  sym* f1 = symnamed(r.net->syms, "F1");
  sym* f2 = symnamed(r.net->syms, "F2");
  ASSERT_NE(f1, nullptr);
  ASSERT_NE(f2, nullptr);
  int pins = 0;
  for (pin* p = f1->pins; p; p = p->next, ++pins) EXPECT_EQ(p->pflag, 1u) << p->name;
  // Without this count the loop above would also pass on a symbol that has no pins at all.
  EXPECT_EQ(pins, 2);
  EXPECT_EQ(f2->pins->pflag, 0u);
}

// Inside a BITCFG group lines are stored, not interpreted, so neither the unknown word CFG1 nor
// the PIN line is treated as a record. Blanks at both ends are trimmed, commas stay, and END
// closes the group in any letter case.
TEST_F(SymRead, BitcfgGroupKeepsRawLinesNewestFirst) {
  Read r = readbody(
      "SYM, B1, BITCFG\n"
      "CFG1 X\n"
      "  PIN, A, I, N1  \n"
      "CFG2 Y\n"
      "end\n"
      "EOF\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  sym* b = symnamed(r.net->syms, "B1");
  ASSERT_NE(b, nullptr);
  std::vector<std::string> lines;
  for (cfg* c = b->rare().cfgs; c; c = c->next) lines.push_back(c->text);
  EXPECT_EQ(lines, (std::vector<std::string>{"CFG2 Y", "PIN, A, I, N1", "CFG1 X"}));
  // Shows that the PIN line was kept as text only.
  EXPECT_EQ(b->pins, nullptr);
}

// One group meets records of several kinds to show which are accepted, which are refused and what
// becomes of the rest of their lines. A record refused with ERROR 5 loses its whole line silently,
// while the others leave their remaining text to nextrec, which reports it as WARNING 11.
TEST_F(SymRead, GroupLoopHandlesEveryRecordPlacement) {
  Read r = readbody(
      "SYM, U1, ADDER\n"  // 3
      "PIN, A, I, N1\n"   // 4
      "ENDMOD, x\n"       // 5: ERROR 3, rest left to nextrec
      "SIG, N1\n"         // 6: ERROR 5, line dropped
      "HIER, a\n"         // 7: internal line, not counted, rest left
      "BUS, b\n"          // 8
      "PWR, 1, VCC\n"     // 9
      "USER, note\n"      // 10
      "ZEBNET, 4\n"       // 11
      "EOF, now\n"        // 12: ERROR 6, reading goes on
      "PIN, B, O, N2\n"   // 13
      "END\n"             // 14
      "EOF\n");           // 15
  // Errors in a file that still reaches its EOF record give -1; input that ends without one gives
  // 1, as the next test shows.
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.out,
            "ERROR 3 at line 5: ENDMOD with no matching MODEL record.\n"
            "WARNING 11 at line 5: Input ignored: ' x'.\n"
            "ERROR 5 at line 6: Illegal record inside symbol group.\n\tRecord ignored.\n"
            "INTERNAL ERROR: Bad rectype 16 in netread()\n"
            "WARNING 11 at line 7: Input ignored: ' a'.\n"
            "INTERNAL ERROR: Bad rectype 17 in netread()\n"
            "WARNING 11 at line 8: Input ignored: ' b'.\n"
            "ERROR 5 at line 11: Illegal record inside symbol group.\n\tRecord ignored.\n"
            "ERROR 6 at line 12: Premature EOF record in symbol group.\n"
            "WARNING 11 at line 12: Input ignored: ' now'.\n");
  EXPECT_EQ(errcnt(), 4);
  sym* u1 = symnamed(r.net->macros, "U1");
  ASSERT_NE(u1, nullptr);
  ASSERT_NE(u1->pins, nullptr);
  ASSERT_NE(u1->pins->next, nullptr);
  EXPECT_STREQ(u1->pins->next->name, "B");
  ASSERT_NE(r.net->users, nullptr);
  EXPECT_STREQ(r.net->users->str, "note");
  // The PWR record with value 1, although inside the group, sets the supply signal of the whole
  // network.
  ASSERT_NE(r.net->vdd, nullptr);
  EXPECT_STREQ(r.net->vdd->name, "VCC");
}

TEST_F(SymRead, EofRecordInsideGroupReadsOnToTheEndOfInput) {
  Read r = readbody("SYM, U1, DFF\nPIN, D, I, N1\nEOF\nPIN, Q, O, N2\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out,
            "ERROR 6 at line 5: Premature EOF record in symbol group.\n"
            "ERROR 9 at line 7: Premature End-of-file. No EOF record found.\n");
  sym* u1 = symnamed(r.net->syms, "U1");  // filed although its END never came
  ASSERT_NE(u1, nullptr);
  ASSERT_NE(u1->pins, nullptr);
  // The second pin stands after the EOF record, so its presence shows that the group was still
  // open.
  EXPECT_NE(u1->pins->next, nullptr);
}

TEST_F(SymRead, BreakFlagStopsAtTheStartOfASymbolGroup) {
  const char* text = "SYM, U1, DFF\nEND\n";
  qelfile* fp = qelfromtext(text);
  network* net = nullptr;
  initnetwork(&net);
  // The text has no PART record, so the part is set by hand before any symbol type is looked up.
  setpart(net, "4005");
  scanner_start(fp);
  // rectype takes the keyword off the line; rdsym expects to start at the name field, so it must
  // be called after this.
  ASSERT_EQ(rectype(fp), R_SYM);
  // Set only now, so that the stop comes from rdsym and not from the preparation above.
  breakflg = 1;
  int code = 0;
  std::string out = stdout_of([&] { code = exit_code_of([&] { rdsym(fp, net); }); });
  EXPECT_EQ(code, 10);
  EXPECT_EQ(out, "TORVASK: Break detected.\n");
  // The flag is examined before the symbol is filed: the stop leaves no half-read symbol in the
  // network.
  EXPECT_EQ(net->syms, nullptr);
  qelclose(fp);
}

// Both fields stay below the field limit of 2047 characters, so no ERROR 1 appears, but their
// messages are too long. The first needs 41 characters around the 2040 quoted, 2081 in all; the
// second needs 66 around 2000, which makes 2066.
TEST_F(SymRead, LongQuotedTextsAreCutToFitTheMessage) {
  const std::string longparm(2040, 'P');
  const std::string longval(2000, 'V');
  Read r = readbody("SYM, U1, ADDER, " + longparm + "=1\nEND\n" +           // 3
                    "SYM, U2, ADDER, LOC=AA, LOC=" + longval + "\nEND\n" +  // 5
                    "EOF\n");
  const std::string head1 = "WARNING 30 at line 3: ";
  const std::string head2 = "WARNING 30 at line 5: ";
  size_t first = r.out.find(head1 + "Unknown SYM record parameter 'PPP");
  // The second message begins right where the first one ends, so its position also marks the end
  // of the first.
  size_t second = r.out.find(head2 + "Extra LOC 'VVV");
  ASSERT_NE(first, std::string::npos) << r.out.substr(0, 200);
  ASSERT_NE(second, std::string::npos);
  // Each message is cut inside its quoted text: at most 2047 characters, its end kept.
  std::string m1 = r.out.substr(first + head1.size(), second - first - head1.size());
  std::string m2 = r.out.substr(second + head2.size());
  EXPECT_EQ(m1.size(), 2047u);
  EXPECT_EQ(m2.size(), 2047u);
  const std::string end1 = "PPP' ignored.\n";
  const std::string end2 = "VVV' parameter will be ignored on SYM 'U2', type 'MACRO'.\n";
  // The cut falls in the middle of the quoted text, so the closing words are still there, and so
  // are the short texts 'U2' and 'MACRO' in the second message.
  EXPECT_EQ(m1.substr(m1.size() - end1.size()), end1);
  EXPECT_EQ(m2.substr(m2.size() - end2.size()), end2);
}

// A symbol with n pins, then an IOB whose model holds n model symbols and one
// model symbol with n pins.
std::string largegroups(int n) {
  // The text grows in proportion to n, so any faster growth in the counts comes from the reader.
  // Each pin here has a signal of its own: P7 goes to N7.
  std::string body = "SYM, U1, ADDER\n";
  for (int i = 0; i < n; ++i)
    body += "PIN, P" + std::to_string(i) + ", I, N" + std::to_string(i) + "\n";
  body += "END\nSYM, IO1, IOB\nMODEL\n";
  for (int i = 0; i < n; ++i) body += "SYM, M" + std::to_string(i) + ", DFF\nEND\n";
  body += "SYM, B1, IBUF\n";
  // These pins all join the one signal S, the opposite of U1, so a signal with many pins is
  // covered too.
  for (int i = 0; i < n; ++i) body += "PIN, Q" + std::to_string(i) + ", O, S\n";
  return body + "END\nENDMOD\nEND\nEOF\n";
}

test::workcount readwork(const std::string& body) {
  test::newrun();
  // Declared outside the counted call so that the result can be checked afterwards. A read with
  // errors would skip work and print messages, which would make its counts useless for comparison.
  Read r;
  const test::workcount w = test::work_of([&] { r = readbody(body); });
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  return w;
}

// An IOB group whose model holds n model symbols, read as the reader reads a
// symbol, into a symbol the test holds before its group is read: the visits
// to the start of its list of model symbols, where a walk along the list
// starts. Empty, with the reason in *why, when they cannot be counted.
std::vector<std::uint64_t> modelvisits(int n, std::string* why) {
  test::newrun();
  // Read on its own so that its cost is not counted; the symbol below uses this network's type
  // table.
  const Read head = readbody("EOF\n");  // the part, for the symbol types
  std::string text = "SYM, IO1, IOB\nMODEL\n";
  for (int i = 0; i < n; ++i) text += "SYM, M" + std::to_string(i) + ", DFF\nEND\n";
  text += "ENDMOD\nEND\nEOF\n";
  qelfile* fp = qelfromtext(text.data(), text.size());
  scanner_start(fp);
  EXPECT_EQ(rectype(fp), R_SYM);
  sym* s = mksym();
  char* type = nullptr;
  // The steps follow the order of the record: name and type, then the type row, then the
  // parameters, which depend on that row.
  s->name = rdsymhead(fp, &type);
  s->prim = symtype(head.net, type);
  rdsymparms(fp, s);
  s->setrare();  // the field that holds the start of the list, from now on
  test::accesscount visits;
  std::vector<std::uint64_t> counts;
  std::string out;
  auto group = [&] { out = stdout_of([&] { rdsymgrp(fp, head.net, s); }); };
  // The watch is on one address, so the record that holds the list start has to exist already;
  // made later, it would lie elsewhere and the visits would go unseen.
  if (visits.watch(&s->rare().model)) {
    counts = visits.during(group);
  } else {
    *why = visits.why();
    // The group is read even when visits cannot be counted, so the checks of output and list
    // length below still hold.
    group();
  }
  qelclose(fp);
  EXPECT_EQ(out, "");
  int read = 0;
  // This walk comes after the counting has ended and does not add to the visits.
  for (modsym* m = s->rare().model; m; m = m->next) ++read;
  EXPECT_EQ(read, n);
  return counts;
}

// Counted, not timed: four times the records take about four times the
// comparisons (looking pins up by name) and the memory asked for, and the
// list of model symbols is never walked again as it grows.
TEST_F(SymRead, LargeGroupsReadInLinearTime) {
  const test::workcount small = readwork(largegroups(4000));
  const test::workcount large = readwork(largegroups(16000));
  // Makes sure the counter really counts; with zero comparisons in both runs the ratio below would
  // mean nothing.
  ASSERT_GT(small.compares, 4000u);
  // The input is four times as large, so linear work gives a ratio near 4 and quadratic work one
  // near 16. The bound of 6 leaves room for steps in table growth.
  EXPECT_LT(large.compares, 6 * small.compares) << small << "\n" << large;
  EXPECT_LT(large.bytes, 6 * small.bytes) << small << "\n" << large;
  std::string why;
  const std::vector<std::uint64_t> fewer = modelvisits(4000, &why);
  const std::vector<std::uint64_t> more = modelvisits(16000, &why);
  // Comes after the checks of comparisons and memory, so these still apply where visits cannot be
  // counted.
  if (!why.empty()) GTEST_SKIP() << why;
  // Equal counts, not merely proportional ones: adding a model symbol must not go back to the list
  // start. One walk for each symbol added would give about 12000 visits more in the larger run.
  EXPECT_EQ(more, fewer);
}

}  // namespace
}  // namespace torvask
