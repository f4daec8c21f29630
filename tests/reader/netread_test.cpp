// Reader driver: the version record, the file-level record loop, PROG, PART, USER.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "netlist/netlist.h"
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

using test::Read;
using test::readtext;

// A node with a null string becomes "<null>", because a std::string can't be built from a null
// pointer. Tests can then tell a USER record without text from one whose text is empty.
std::vector<std::string> users(const network* net) {
  std::vector<std::string> v;
  for (strnode* n = net->users; n; n = n->next) v.push_back(n->str ? n->str : "<null>");
  return v;
}

// Joins name and text as "A|x, y", or "B|<null>" when the record had no text. Only the text is
// tested for null, so each prog in the list must have a name.
std::vector<std::string> progs(const network* net) {
  std::vector<std::string> v;
  for (prog* p = net->progs; p; p = p->next)
    v.push_back(std::string(p->name) + "|" + (p->text ? p->text : "<null>"));
  return v;
}

// Comes without the "ERROR 12 at line N: " in front, since the line differs from case to case and
// each case adds its own.
const char* const E12 = "Invalid ZEB netlist file.  Invalid or missing ZEBNET record.\n";

using NetReadVersion = RunTest;

// The keyword is matched in either case, the last record needs no line feed, and empty or blank
// lines ahead of the version record are skipped without a message.
TEST_F(NetReadVersion, AcceptedVersions) {
  struct Case {
    const char* text;
    int version;
  } cases[] = {
      {"ZEBNET, 2\nEOF\n", 2},
      {"zebnet,4\neof", 4},
      {"\n\n  \t\nZEBNET, 1\nEOF", 1},
  };
  for (const Case& c : cases) {
    Read r = readtext(c.text);
    EXPECT_EQ(r.rc, 0) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    EXPECT_EQ(r.net->version, c.version);
  }
}

TEST_F(NetReadVersion, BadOrUnsupportedVersionRecord) {
  struct Case {
    const char* text;
    std::string out;
  } cases[] = {
      {"PART, 3ABC\nEOF\n", std::string("ERROR 12 at line 1: ") + E12},
      {"\n\nPART, 3ABC\nEOF\n", std::string("ERROR 12 at line 3: ") + E12},
      {"FOO, 2\nZEBNET, 2\n",
       std::string("ERROR 10 at line 1: Unknown record type 'FOO'. Record ignored.\n"
                   "ERROR 12 at line 1: ") +
           E12},
      {"ZEBNET, x\nEOF\n", std::string("ERROR 12 at line 1: ") + E12},
      {"ZEBNET\nEOF\n", std::string("ERROR 12 at line 1: ") + E12},
      {"", std::string("ERROR 12 at line 1: ") + E12},
      {"ZEBNET, 3\nEOF\n",
       "ERROR 13 at line 1: Unsupported QEL netlist version '3'.\n\tSupported versions are: "
       "1,2,4\n"},
      {"\nZEBNET, -7\n",
       "ERROR 13 at line 2: Unsupported QEL netlist version '-7'.\n\tSupported versions are: "
       "1,2,4\n"},
  };
  for (const Case& c : cases) {
    Read r = readtext(c.text);
    EXPECT_EQ(r.rc, -1) << c.text;
    EXPECT_EQ(r.out, c.out) << c.text;
    // An unsupported number is not stored either: after "ZEBNET, 3" the version is still 0, as it
    // is when no version record was found.
    EXPECT_EQ(r.net->version, 0);
  }
}

using NetReadLoop = RunTest;

TEST_F(NetReadLoop, MissingEofRecordQuotesOneMoreThanTheLineFeeds) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"ZEBNET, 2\nSIG, A\n", 3},
      {"ZEBNET, 2\nSIG, A", 2},
      {"ZEBNET, 2\nSIG, A\n\n\n", 5},
      {"ZEBNET, 2", 1},
  };
  for (const Case& c : cases) {
    Read r = readtext(c.text);
    // A missing EOF record has its own result, 1, distinct from the -1 of a file that reaches EOF
    // after errors.
    EXPECT_EQ(r.rc, 1) << c.text;
    EXPECT_EQ(r.out, "ERROR 9 at line " + std::to_string(c.line) +
                         ": Premature End-of-file. No EOF record found.\n")
        << c.text;
  }
}

// The operands of a misplaced record are dropped with it: "END, x" gives error 4 alone, with no
// "Input ignored" warning for the x. HIER is accepted without a message.
TEST_F(NetReadLoop, RecordsOutOfPlaceAtFileLevel) {
  const char* const E4 = "Symbol sub-record outside of symbol group.\n\tRecord ignored.\n";
  struct Case {
    const char* record;
    std::string out;
  } cases[] = {
      {"PIN, A, B", std::string("ERROR 4 at line 2: ") + E4},
      {"SETUP, A, B", std::string("ERROR 4 at line 2: ") + E4},
      {"PULSE, A", std::string("ERROR 4 at line 2: ") + E4},
      {"CFG, A B", std::string("ERROR 4 at line 2: ") + E4},
      {"END, x", std::string("ERROR 4 at line 2: ") + E4},
      {"MODEL", std::string("ERROR 4 at line 2: ") + E4},
      {"ENDMOD, y", std::string("ERROR 4 at line 2: ") + E4},
      {"ZEBNET, 2", "ERROR 2 at line 2: Unexpected ZEBNET record.\n"},
      {"HIER, a, b, c", ""},
  };
  for (const Case& c : cases) {
    Read r = readtext(std::string("ZEBNET, 2\n") + c.record + "\nSIG, S1\nEOF\n");
    EXPECT_EQ(r.out, c.out) << c.record;
    EXPECT_EQ(r.rc, c.out.empty() ? 0 : -1) << c.record;
    ASSERT_NE(lookupsig(r.net, "S1"), nullptr) << c.record;  // reading went on
    // The error count belongs to the run, not to one read, and decides the result at EOF. Left
    // standing, it would make the HIER case return -1 although that case reports nothing.
    errcnt() = 0;
  }
}

// The rest of the EOF line is passed over too: " trailing, text" gives no warning, and the unknown
// FOO below it gives no error.
TEST_F(NetReadLoop, NothingAfterTheEofRecordIsRead) {
  Read r = readtext("ZEBNET, 2\nEOF, trailing, text\nFOO\nSIG, late\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lookupsig(r.net, "late"), nullptr);
}

// The bad record is reported and skipped, and reading goes on to EOF; the -1 comes from the error
// count looked at there.
TEST_F(NetReadLoop, AnyErrorOfTheRunMakesTheEofRecordFail) {
  Read r = readtext("ZEBNET, 2\nFOO\nEOF\n");
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.out, "ERROR 10 at line 2: Unknown record type 'FOO'. Record ignored.\n");
  // Warnings alone do not.
  errcnt() = 0;
  r = readtext("ZEBNET, 2\nPART, 4005, extra\nEOF\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "WARNING 11 at line 2: Input ignored: ' extra'.\n");
}

// The flag is up before the read starts, yet the version is stored and signal A is not. So the
// version record is read first, and the poll comes before the next record. The break leaves
// through an exit with code 10, not through a return value, which is why the call runs inside
// exit_code_of.
TEST_F(NetReadLoop, BreakIsPolledBeforeEachRecord) {
  network* net = initnetwork(nullptr);
  qelfile* fp = qelfromtext("ZEBNET, 2\nSIG, A\nEOF\n");
  breakflg = 1;
  int code = 0;
  std::string out = stdout_of([&] { code = exit_code_of([&] { readnet(net, fp); }); });
  qelclose(fp);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(out, "TORVASK: Break detected.\n");
  EXPECT_EQ(lookupsig(net, "A"), nullptr);
  EXPECT_EQ(net->version, 2);
}

// Each record leaves its mark in a different place of the network, so a handler that is not called
// shows up as a missing entry. The DFF lands in the list of symbols and the ADDER8 in the list of
// macros.
TEST_F(NetReadLoop, DispatchesEveryFileLevelRecord) {
  Read r = readtext(
      "ZEBNET, 4\n"
      "PART, 4005\n"
      "SYM, U1, DFF\nEND\n"
      "SYM, U2, ADDER8\nEND\n"
      "SIG, S1, X\n"
      "EXT, P1, I, 12\n"
      "PWR, 1, VCC\n"
      "BUS, D, 0\n"
      "HIERG, 1, ADDER8, U2, add8.qel, 0\n"
      "USER, note\n"
      "PROG, OTHER, v1\n"
      "EOF\n");
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.rc, 0);
  ASSERT_NE(r.net->syms, nullptr);
  EXPECT_STREQ(r.net->syms->name, "U1");
  ASSERT_NE(r.net->macros, nullptr);
  EXPECT_STREQ(r.net->macros->name, "U2");
  EXPECT_EQ(lookupsig(r.net, "S1")->xflag, 1u);
  EXPECT_EQ(lookupsig(r.net, "P1")->dir, 'I');
  EXPECT_EQ(lookupsig(r.net, "VCC")->vdd, 1u);
  // BUS, D, 0 creates a signal named after the bus, with the bit in angle brackets.
  EXPECT_NE(lookupsig(r.net, "D<0>"), nullptr);
  ASSERT_NE(r.net->hiergs, nullptr);
  EXPECT_EQ(r.net->hiergs->id, 1);
  EXPECT_EQ(users(r.net), std::vector<std::string>{"note"});
  EXPECT_EQ(progs(r.net), std::vector<std::string>{"OTHER|v1"});
  EXPECT_STREQ(r.net->parttype, "4005");
}

// Where each record may stand: file level, symbol group, MODEL group, model
// symbol group. A null cell is a record that changes the group structure.
TEST_F(NetReadLoop, RecordPlacementInEveryContext) {
  // The order matters: the value is also the number of lines wrap() puts before the record, and
  // the index into the four cells of a row.
  enum { FILELEVEL, SYMGRP, MODGRP, MODSYMGRP };
  auto wrap = [](int ctx, const std::string& rec) {
    switch (ctx) {
      case FILELEVEL: return rec + "\n";
      case SYMGRP: return "SYM, U1, CLB\n" + rec + "\nEND\n";
      case MODGRP: return "SYM, U1, CLB\nMODEL\n" + rec + "\nENDMOD\nEND\n";
      default: return "SYM, U1, CLB\nMODEL\nSYM, M1, DFF\n" + rec + "\nEND\nENDMOD\nEND\n";
    }
  };
  auto at = [](int ctx) { return " at line " + std::to_string(ctx + 3) + ": "; };
  // Builds a cell that fills in the line once the context is known. The inner lambda copies code
  // and text, because it is called after e() has returned.
  auto e = [&](int code, const char* text) {
    return [=](int ctx) { return "ERROR " + std::to_string(code) + at(ctx) + text; };
  };
  auto none = [](int) { return std::string(); };
  auto e2 = e(2, "Unexpected ZEBNET record.\n");
  auto e4 = e(4, "Symbol sub-record outside of symbol group.\n\tRecord ignored.\n");
  auto e5 = e(5, "Illegal record inside symbol group.\n\tRecord ignored.\n");
  auto e7 = e(7, "Illegal record inside MODEL group.\n\tRecord ignored.\n");
  auto e3 = e(3, "ENDMOD with no matching MODEL record.\n");
  auto e6 = e(6, "Premature EOF record in symbol group.\n");
  auto e8 = e(8, "Premature EOF record in MODEL group.\n");
  // The internal error carries no line number and leaves the operands unread, so the search for
  // the next record reports them as ignored input. HIER has no operands, hence its empty rest and
  // no second message.
  auto internal = [&](int code, const char* rest) {
    return [=](int ctx) {
      std::string s = "INTERNAL ERROR: Bad rectype " + std::to_string(code) + " in netread()\n";
      if (*rest) s += "WARNING 11" + at(ctx) + "Input ignored: '" + rest + "'.\n";
      return s;
    };
  };
  // Directly inside a MODEL group a BUS record is refused by rdmod(), with different wording from
  // the symbol groups. Its operands are left over in the same way.
  auto inrdmod = [&](int ctx) {
    return "INTERNAL ERROR: Unknown record type 17 in rdmod()\nWARNING 11" + at(ctx) +
           "Input ignored: ' D, 0'.\n";
  };
  using cell = std::function<std::string(int)>;
  // The cells stand in the order of the enum: file level, symbol group, MODEL group, symbol inside
  // a MODEL group. PIN, for instance, is refused, accepted, refused, accepted.
  struct Row {
    const char* record;
    cell want[4];
  } rows[] = {
      {"ZEBNET, 2", {e2, e5, e4, e7}},
      {"PROG, X, y", {none, e5, e4, e7}},
      {"PART, 4005", {none, e5, e4, e7}},
      {"PIN, A, I, N1", {e4, none, e4, none}},
      {"SETUP, A, K, +, 1, 2", {e4, none, e4, none}},
      {"PULSE, K, +, 3", {e4, none, e4, none}},
      {"CFG, X Y", {e4, none, e4, e7}},
      {"SIG, N1", {none, e5, e4, e7}},
      {"EXT, P1, I", {none, e5, e4, e7}},
      {"HIERG, 1, T, U, f, 0", {none, e5, e4, e7}},
      {"PWR, 1, VCC", {none, none, none, none}},
      {"USER, u", {none, none, none, none}},
      {"BUS, D, 0", {none, internal(17, " D, 0"), inrdmod, internal(17, " D, 0")}},
      {"HIER", {none, internal(16, ""), none, internal(16, "")}},
      {"SYM, U9, AND", {nullptr, e5, nullptr, e7}},
      {"END", {e4, nullptr, e4, nullptr}},
      {"MODEL", {e4, nullptr, nullptr, e7}},
      {"ENDMOD", {e4, e3, nullptr, e7}},
      {"EOF", {none, e6, nullptr, e8}},
  };
  for (const Row& row : rows) {
    for (int ctx = FILELEVEL; ctx <= MODSYMGRP; ++ctx) {
      if (!row.want[ctx]) continue;
      // A new run for each cell, so that the errors of one placement don't carry over into the
      // next.
      test::newrun();
      Read r = readtext("ZEBNET, 4\nPART, 4005\n" + wrap(ctx, row.record) + "EOF\n");
      EXPECT_EQ(r.out, row.want[ctx](ctx)) << row.record << " in context " << ctx;
    }
  }
}

// Mostly well-formed random netlists through every record handler: each read
// ends (a result or an exit code), and never reads or writes out of bounds.
TEST_F(NetReadLoop, RandomRecordsThroughEveryHandler) {
  // FOO and the empty word are no record types; they send the reader through its unknown and empty
  // record paths between the real ones.
  const char* const words[] = {"SYM",   "PIN",   "END",    "SIG",    "EXT",   "PWR", "BUS",
                               "HIERG", "MODEL", "ENDMOD", "SETUP",  "PULSE", "CFG", "USER",
                               "PROG",  "HIER",  "EOF",    "ZEBNET", "PART",  "FOO", ""};
  // Mixes valid operands with broken ones: empty and blank fields, a bad unit, a wildcard for the
  // whole part, bytes outside ASCII, and operators without a name or value.
  const char* const tokens[] = {"U1",
                                "CLB",
                                "IOB",
                                "DFF",
                                "IBUF",
                                "BITCFG",
                                "ADDER8",
                                "I",
                                "o",
                                "1",
                                "0",
                                "-3",
                                "2:5",
                                "x",
                                "",
                                " ",
                                "LOC=AA",
                                "LOC<>P12",
                                "LOC=CLB_R1C1;CLB_R2C2",
                                "LOC=**",
                                "=u",
                                "THI=5ns",
                                "TLO=3q",
                                "FAST",
                                "W=9",
                                "PIN=CK",
                                "INV",
                                "DS-T=3",
                                "MAP=PLO",
                                "+",
                                "END",
                                "4005",
                                "N1",
                                "HIERG=2",
                                "FILE=f",
                                "\xff\xfe",
                                "<>"};
  // The seed is fixed, so each run of the test reads the same 200 netlists and a failure can be
  // repeated.
  std::mt19937 rng(2024);
  for (int round = 0; round < 200; ++round) {
    std::string text = "ZEBNET, 4\nPART, 4005\n";
    int lines = 50 + static_cast<int>(rng() % 200);
    for (int i = 0; i < lines; ++i) {
      text += words[rng() % (sizeof words / sizeof *words)];
      // None to six operands, often too few or too many for the record they follow.
      int n = static_cast<int>(rng() % 7);
      for (int k = 0; k < n; ++k) {
        text += rng() % 2 ? ", " : ",";
        // About one operand in forty is 1500 to 2699 characters long, to press on the fixed-size
        // buffers that fields and messages pass through.
        if (rng() % 40 == 0)
          text += std::string(1500 + rng() % 1200, 'L');
        else
          text += tokens[rng() % (sizeof tokens / sizeof *tokens)];
      }
      text += rng() % 10 ? "\n" : "\r\n";
    }
    // An EOF may also have been drawn as a word earlier on, so a text without this last one does
    // not have to end as a premature end of file.
    if (rng() % 2) text += "EOF\n";
    test::newrun();
    network* net = initnetwork(nullptr);
    qelfile* fp = qelfromtext(text.data(), text.size());
    // No result of readnet() is 99, so a call that returned without setting rc would fail the
    // check below.
    int rc = 99;
    int code = 0;
    stdout_of([&] { code = exit_code_of([&] { rc = readnet(net, fp); }); });
    qelclose(fp);
    // A code of -1 means that readnet() returned instead of exiting, and only then does rc hold
    // its result. Otherwise the read must have stopped with one of the two exit codes 6 and 7.
    if (code == -1) {
      EXPECT_TRUE(rc == 0 || rc == 1 || rc == -1) << text;
    } else {
      EXPECT_TRUE(code == 6 || code == 7) << text;
    }
    // The last message, which may quote a very long operand, must still fit its buffer together
    // with the closing zero byte.
    ASSERT_LT(std::strlen(msg()), static_cast<size_t>(MSGSIZE));
  }
}

using NetReadHeader = RunTest;

// A TORVASK record, in either case, is dropped as long as no other program is in the list. Once A
// has been recorded a later TORVASK is kept, so "TORVASK, A, TORVASK 2" leaves A and the second
// TORVASK. A record with no name adds nothing and gives no message.
TEST_F(NetReadHeader, ProgRecords) {
  struct Case {
    const char* body;
    std::vector<std::string> progs;
  } cases[] = {
      {"PROG, TORVASK, anything\n", {}},
      {"PROG, torvask, anything\n", {}},
      {"PROG, A, x, y\nPROG, TORVASK, v\n", {"A|x, y", "TORVASK|v"}},
      {"PROG, TORVASK\nPROG, TORVASK, 2\n", {}},
      {"PROG, TORVASK\nPROG, A\nPROG, TORVASK, 2\n", {"A|<null>", "TORVASK|2"}},
      {"PROG\nPROG,\nPROG, B\n", {"B|<null>"}},
  };
  for (const Case& c : cases) {
    Read r = readtext(std::string("ZEBNET, 2\n") + c.body + "EOF\n");
    EXPECT_EQ(r.out, "") << c.body;
    EXPECT_EQ(progs(r.net), c.progs) << c.body;
  }
}

// An empty name ends the handler at once without an error. What follows it is still unread, so the
// next record search warns about ' A'.
TEST_F(NetReadHeader, EmptyProgNameLeavesTheLineToTheNextRecordSearch) {
  Read r = readtext("ZEBNET, 2\nPROG, , A\nEOF\n");
  EXPECT_EQ(r.out, "WARNING 11 at line 2: Input ignored: ' A'.\n");
  EXPECT_EQ(r.net->progs, nullptr);
}

// Commas don't split the text. Blanks before it are removed, but the " ," at its end stays, and a
// USER record without text still adds an entry, with a null string.
TEST_F(NetReadHeader, UserRecordsKeepTheRestOfTheLineInFileOrder) {
  Read r = readtext("ZEBNET, 2\nUSER, a, b, c\nUSER\nUSER,  last one ,\nEOF\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(users(r.net), (std::vector<std::string>{"a, b, c", "<null>", "last one ,"}));
}

// An empty first field counts as missing, and the next field does not step in: in "PART, ,3020"
// the 3020 is left over and reported as ignored.
TEST_F(NetReadHeader, PartRecords) {
  Read r = readtext("ZEBNET, 2\nPART\nPART, ,3020\nEOF\n");
  EXPECT_EQ(r.out,
            "ERROR 16 at line 2: Invalid part record, missing part type.\n"
            "ERROR 16 at line 3: Invalid part record, missing part type.\n"
            "WARNING 11 at line 3: Input ignored: '3020'.\n");
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.net->parttype, nullptr);
  errcnt() = 0;

  r = readtext("ZEBNET, 2\nPART, 3ABC, extra\nEOF\n");
  EXPECT_EQ(r.out, "WARNING 11 at line 2: Input ignored: ' extra'.\n");
  EXPECT_STREQ(r.net->parttype, "3ABC");
  // A good PART record does more than store the name: it also sets the family in the network and
  // the number of primitives, which numprim() gives without being handed a network.
  EXPECT_EQ(r.net->family, 2);
  EXPECT_EQ(numprim(), 30);
}

// Changing text after the call must not change the list, so addparm() has to copy the string. An
// empty or null string adds no node, unlike a USER record without text. New nodes go to the front,
// so callers see the reverse of the order they added in.
TEST_F(NetReadHeader, AddparmPushesCopiesOnTheFront) {
  strnode* list = nullptr;
  char text[] = "first";
  addparm(&list, text);
  text[0] = 'F';
  addparm(&list, "second");
  addparm(&list, "");
  addparm(&list, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->str, "second");
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->str, "first");
  EXPECT_EQ(list->next->next, nullptr);
}

}  // namespace
}  // namespace torvask
