// LOC texts: parsing with the block and IO parsers, WARNING 31, printing back.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "reader/setpart.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

// Chooses which of the two entry points parse() calls, getclbloc or getioloc; both read the same
// zebloc text.
enum class Parser { Block, IO };

// Result of one parse() call. The text and the forms are both derived from list, so a refused
// value leaves ok false, written empty and forms empty, and only out tells why.
struct Parsed {
  bool ok = false;
  std::string written;  // entries as the writer prints them
  std::vector<int> forms;
  std::string out;  // standard output of the parse
  // The entries themselves, for tests that look at single fields; null when the value was refused.
  loc* list = nullptr;
};

// Entries written back the way the netlist writer joins them.
std::string written(const loc* list) {
  // A null list gives the empty string. An area is one entry, so "AA;CC" gets a single LOC in
  // front, while two separate entries come out as "LOC=AA;LOC<>AB".
  std::string s;
  for (const loc* e = list; e; e = e->next) {
    s += e == list ? "LOC" : ";LOC";
    s += e->prohibit ? "<>" : "=";
    s += getlocstring(e);
  }
  return s;
}

// Takes the same path as a record: setloctext builds the text with its operator, then the chosen
// parser reads it. The kind matters to the block parser only; getioloc has no such parameter.
Parsed parse(Parser p, int prohibit, const char* value, int kind = KIND_CLB,
             const char* name = "U1", const char* kindword = "SYM") {
  Parsed r;
  zebloc* z = mkzebloc();
  setloctext(z, prohibit, value);
  // The list is assigned inside the lambda because stdout_of hands back only the captured text.
  // The capture surrounds just the parser call, so out holds nothing printed by setloctext or by
  // the print-back.
  r.out = stdout_of([&] {
    r.list = p == Parser::Block ? getclbloc(name, kindword, z, kind) : getioloc(name, kindword, z);
  });
  r.ok = r.list != nullptr;
  r.written = written(r.list);
  for (const loc* e = r.list; e; e = e->next) r.forms.push_back(e->form);
  return r;
}

std::string warning31(const std::string& text, const char* detail, const char* kindword = "SYM",
                      const char* name = "U1") {
  std::string s =
      "WARNING 31: Invalid LOC parameter '" + text + "'\n\ton " + kindword + " '" + name + "'.\n";
  if (detail) s += std::string("\t") + detail + "\n";
  return s;
}

const char* const kAlnum = "Row and column specification must be alphanumeric.";
const char* const kRC = "Invalid row and column specification.";
// The line break and tab inside this text and the next few are part of the message: a long detail
// is printed on two indented lines.
const char* const kElem =
    "Specification of which SYM to use in a specific row\n\tor column, must be a digit (or not "
    "specified at all).";
const char* const kWhole =
    "Wildcard character '*' for both row and column values\n\tdefines whole ZEB. LOCATION must be "
    "more specific.";
const char* const kAreaWild = "Wildcard character '*' not allowed in area specification.";
const char* const kOrder =
    "For an area specification, the first (upper-left) block must have\n\tlesser row-column values "
    "than the second (lower-right) block.";
const char* const kIOArea = "No area definitions allowed for IO blocks - use side directives.";
const char* const kNoDetail = "";  // WARNING 31 without a detail line

struct Case {
  Parser parser;
  int prohibit;
  const char* value;
  int kind;
  const char* written;  // expected print-back when accepted, else null
  std::vector<int> forms;
  const char* detail;  // expected WARNING 31 detail when rejected
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.parser == Parser::Block ? "block " : "io ") << (c.prohibit ? "LOC<>" : "LOC=")
      << c.value << " kind " << c.kind;
}

class LocParse : public RunTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LocParse, ParsesOrWarns) {
  const Case& c = GetParam();
  int before = warncnt();
  Parsed r = parse(c.parser, c.prohibit, c.value, c.kind);
  std::string text = std::string(c.prohibit ? "LOC<>" : "LOC=") + c.value;
  if (c.written) {
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(r.forms, c.forms);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(warncnt(), before);
  } else {
    EXPECT_FALSE(r.ok) << r.written;
    EXPECT_EQ(r.out, warning31(text, *c.detail ? c.detail : nullptr));
    EXPECT_EQ(warncnt(), before + 1);
  }
}

const Parser B = Parser::Block;
const Parser I = Parser::IO;
// Owner kinds of the block parser; the IO parser takes none (0).
const int CLB = KIND_CLB, TBUF = KIND_TBUF, PULLUP = KIND_PULLUP, WAND = KIND_WIREDAND;

INSTANTIATE_TEST_SUITE_P(
    BlockLocations, LocParse,
    ::testing::Values(
        Case{B, 0, "AA", CLB, "LOC=AA", {1}, nullptr},
        Case{B, 0, "ABX", CLB, "LOC=AB", {1}, nullptr},
        Case{B, 0, "A*", CLB, "LOC=A*", {2}, nullptr},
        Case{B, 0, "*A", CLB, "LOC=*A", {3}, nullptr}, Case{B, 0, "**", CLB, nullptr, {}, kWhole},
        Case{B, 0, "AB.1", CLB, nullptr, {}, kAlnum},
        Case{B, 0, "CLB.AB.1", CLB, "LOC=CLB.AB.1", {1}, nullptr},
        Case{B, 0, "CLB.AB.", CLB, nullptr, {}, kElem},
        Case{B, 0, "CLB.AB.!", CLB, nullptr, {}, kElem},
        Case{B, 0, "CLB.A!", CLB, nullptr, {}, kAlnum},
        Case{B, 0, "CLB_R1C1", CLB, "LOC=CLB_R1C1", {1}, nullptr},
        Case{B, 0, "clb_r1c1", CLB, "LOC=clb_R1C1", {1}, nullptr},
        Case{B, 0, "CLB_R12C3.1", CLB, "LOC=CLB_R12C3.1", {1}, nullptr},
        Case{B, 0, "CLB_R1C1.1234", CLB, "LOC=CLB_R1C1.123", {1}, nullptr},
        Case{B, 0, "CLB_R1X1", CLB, nullptr, {}, kRC},
        Case{B, 0, "CLB_R1C", CLB, nullptr, {}, kAlnum},
        Case{B, 0, "CLB_R*C*", CLB, nullptr, {}, kWhole},
        Case{B, 0, "_R1C1", CLB, nullptr, {}, kNoDetail},
        Case{B, 0, "C LB_R1 C1", CLB, "LOC=CLB_R1C1", {1}, nullptr},
        Case{B, 0, "AA;CC", CLB, "LOC=AA;CC", {4}, nullptr},
        Case{B, 1, "AA;CC", CLB, "LOC<>AA;CC", {4}, nullptr},
        Case{B, 0, "CC;AA", CLB, nullptr, {}, kOrder},
        Case{B, 0, "BA;AB", CLB, nullptr, {}, kOrder},
        // Corner order compares character codes: lower-case letters come after upper-case.
        Case{B, 0, "aA;BB", CLB, nullptr, {}, kOrder},
        Case{B, 0, "AA;bB", CLB, "LOC=AA;bB", {4}, nullptr},
        Case{B, 0, "AA;AA", CLB, "LOC=AA", {1}, nullptr},
        Case{B, 0, "AA;aa", CLB, "LOC=AA", {1}, nullptr},
        Case{B, 0, "AA;CC;BB", CLB, "LOC=AA;BB", {4}, nullptr},
        Case{B, 0, "A*;CC", CLB, nullptr, {}, kAreaWild},
        Case{B, 0, "AA;C*", CLB, nullptr, {}, kAreaWild},
        Case{B, 0, "AA;C!", CLB, nullptr, {}, kAlnum},
        Case{B, 0, "CLB.AA.1;CLB.CC.2", CLB, "LOC=CLB.AA.1;CLB.CC.2", {4}, nullptr},
        Case{B, 0, "CLB_R1C1;CLB_R2C12", CLB, "LOC=CLB_R1C1;CLB_R2C12", {4}, nullptr},
        Case{B, 0, "CLB_R1C1.1;CLB_R2C2.2", CLB, "LOC=CLB_R1C1.1;CLB_R2C2.2", {4}, nullptr},
        Case{B, 0, "CLB_R1C1;CLB_R1C1", CLB, "LOC=CLB_R1C1", {1}, nullptr},
        Case{B, 0, "CLB_R1C1;CLB_R100C2", CLB, nullptr, {}, kAlnum},
        Case{B, 0, "CLB_R10C1;CLB_R9C2", CLB, nullptr, {}, kOrder},
        Case{B, 0, "CLB_R9C1;CLB_R10C2", CLB, "LOC=CLB_R9C1;CLB_R10C2", {4}, nullptr},
        // Numbers past the int range still compare by size, never wrapped around.
        Case{B, 0, "CLB_R4294967297C1;CLB_R2C2", CLB, nullptr, {}, kOrder},
        Case{B, 0, "CLB_R99999999999999999999C1;CLB_R9C2", CLB, nullptr, {}, kOrder},
        Case{B,
             0,
             "CLB_R1C1;CLB_R2C4294967296",
             CLB,
             "LOC=CLB_R1C1;CLB_R2C4294967296",
             {4},
             nullptr},
        Case{B, 0, "AA;LOC<>AB", CLB, "LOC=AA;LOC<>AB", {1, 1}, nullptr},
        Case{B, 0, "CLB.AB;LOC=AD", CLB, "LOC=CLB.AB;LOC=CLB.AD", {1, 1}, nullptr},
        Case{B, 0, "AA;;AB", CLB, "LOC=AA", {1}, nullptr},
        Case{B, 0, "AA;LOC<AB", CLB, nullptr, {}, kNoDetail},
        Case{B, 0, "AA;B=C", CLB, nullptr, {}, kNoDetail},
        Case{B, 0, "AA;LOC=", CLB, nullptr, {}, kNoDetail},
        Case{B, 0, "AA;LOC=CC;**", CLB, nullptr, {}, kAreaWild},
        Case{B, 0, "TBUF.AA", TBUF, "LOC=TBUF.AA", {5}, nullptr},
        Case{B, 0, "TBUF.AA.*", TBUF, "LOC=TBUF.AA.*", {5}, nullptr},
        Case{B, 0, "TBUF.AA.1", TBUF, "LOC=TBUF.AA.1", {1}, nullptr},
        Case{B, 0, "AA", PULLUP, "LOC=AA", {5}, nullptr},
        Case{B, 0, "DEC_R1C1", WAND, "LOC=DEC_R1C1", {5}, nullptr},
        Case{B, 0, "TBUF.AA", CLB, "LOC=TBUF.AA", {1}, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    IOLocations, LocParse,
    ::testing::Values(Case{I, 0, "P12", 0, "LOC=P12", {1}, nullptr},
                      Case{I, 1, "T;LOC=LB", 0, "LOC<>T;LOC=LB", {6, 16}, nullptr},
                      Case{I, 0, "tl", 0, "LOC=tl", {10}, nullptr},
                      Case{I,
                           0,
                           "T;LOC=R;LOC=B;LOC=L;LOC=TL;LOC=TR;LOC=RT;LOC=RB;LOC=BR;LOC=BL;"
                           "LOC=LB;LOC=LT;LOC=TT",
                           0,
                           "LOC=T;LOC=R;LOC=B;LOC=L;LOC=TL;LOC=TR;LOC=RT;LOC=RB;LOC=BR;LOC=BL;"
                           "LOC=LB;LOC=LT;LOC=TT",
                           {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1},
                           nullptr},
                      Case{I, 0, "CLB.AB", 0, "LOC=.AB", {1}, nullptr},
                      Case{I, 0, "PU.A1", 0, "LOC=.A1", {1}, nullptr},
                      Case{I, 0, "P12;;P13", 0, "LOC=P12", {1}, nullptr},
                      Case{I, 0, "P12;P13", 0, nullptr, {}, kIOArea},
                      Case{I, 0, "", 0, nullptr, {}, kNoDetail},
                      Case{I, 0, "P1;LOC<P2", 0, nullptr, {}, kNoDetail}));

using LocText = RunTest;

TEST_F(LocText, WarningLinesNameTheOwnerAndKindWord) {
  int before = warncnt();
  Parsed r = parse(Parser::Block, 1, "**", 7, "H3", "HIERG");
  EXPECT_EQ(r.out,
            "WARNING 31: Invalid LOC parameter 'LOC<>**'\n"
            "\ton HIERG 'H3'.\n"
            "\tWildcard character '*' for both row and column values\n"
            "\tdefines whole ZEB. LOCATION must be more specific.\n");
  EXPECT_EQ(warncnt(), before + 1);
  EXPECT_EQ(errcnt(), 0);
}

TEST_F(LocText, WarningWithoutDetailHasTwoLines) {
  Parsed r = parse(Parser::IO, 0, "P1;LOC<P2", 0, "PAD1", "SIG");
  EXPECT_EQ(r.out, "WARNING 31: Invalid LOC parameter 'LOC=P1;LOC<P2'\n\ton SIG 'PAD1'.\n");
}

TEST_F(LocText, TextIsCutAt1023CharactersBeforeParsing) {
  // Only the cut text is parsed: the bad item past the cut is never seen.
  std::string value = "AA" + std::string(1017, ' ') + ";LOC=**";
  zebloc* z = mkzebloc();
  setloctext(z, 0, value.c_str());
  // "LOC=" and "AA" take 6 characters and the blanks 1017, which makes 1023, so the cut falls just
  // before ";LOC=**".
  ASSERT_EQ(std::strlen(z->text), 1023u);
  loc* list = nullptr;
  std::string out = stdout_of([&] { list = getclbloc("U1", "SYM", z, KIND_CLB); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(written(list), "LOC=AA");

  // Four blanks fewer: the cut falls right after ";LOC", an item without value.
  std::string shorter = "AA" + std::string(1013, ' ') + ";LOC=**";
  // The same zebloc is used again; setloctext replaces its earlier text.
  setloctext(z, 0, shorter.c_str());
  std::string cut = "LOC=AA" + std::string(1013, ' ') + ";LOC";
  // Here 4 + 2 + 1013 = 1019 characters come before the semicolon, which leaves room for exactly
  // the four of ";LOC".
  EXPECT_EQ(std::string(z->text), cut);
  out = stdout_of([&] { list = getclbloc("U1", "SYM", z, KIND_CLB); });
  EXPECT_EQ(list, nullptr);
  // The message quotes the cut text, not the value that was passed in.
  EXPECT_EQ(out, warning31(cut, nullptr));
}

TEST_F(LocText, ProhibitOperatorInText) {
  zebloc* z = mkzebloc();
  setloctext(z, 1, "P12");
  EXPECT_STREQ(z->text, "LOC<>P12");
  setloctext(z, 0, "P12");
  EXPECT_STREQ(z->text, "LOC=P12");
}

TEST_F(LocText, GetlocstringCutsAt1023AndHandlesNull) {
  EXPECT_EQ(getlocstring(nullptr), nullptr);
  std::string big(2000, 'P');
  loc* e = mkloc();
  // An entry with iotext is printed from that text, so 2000 characters in this one field are
  // enough to reach the limit.
  e->iotext = stralloc(big.c_str());
  EXPECT_EQ(std::strlen(getlocstring(e)), 1023u);

  // Neither corner reaches the limit alone. The site type is printed with both corners, so about
  // 1400 characters would result, and the cut has to hold over the joined pieces too.
  loc* a = mkloc();
  a->sitetype = stralloc(std::string(700, 'S').c_str());
  a->row = stralloc("A");
  a->col = stralloc("A");
  a->row2 = stralloc("C");
  a->col2 = stralloc("C");
  a->form = LF_AREA;
  EXPECT_EQ(std::strlen(getlocstring(a)), 1023u);
}

// The table checks only the print-back and the form of such an area. This looks at the fields: the
// second corner is gone, while the site type and the row-column notation stay.
TEST_F(LocText, AreaCornersAreClearedWhenTheAreaIsOneBlock) {
  Parsed r = parse(Parser::Block, 0, "CLB_R1C1;CLB_R1C1");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.list->row2, nullptr);
  EXPECT_EQ(r.list->col2, nullptr);
  EXPECT_STREQ(r.list->sitetype, "CLB");
  EXPECT_TRUE(r.list->rcform);
}

TEST_F(LocText, EntryFieldsOfEachShape) {
  Parsed rc = parse(Parser::Block, 0, "CLB_R12C3.1");
  ASSERT_TRUE(rc.ok);
  // In the row-column notation the fields hold just the digits, without the letters R and C.
  EXPECT_STREQ(rc.list->row, "12");
  EXPECT_STREQ(rc.list->col, "3");
  EXPECT_STREQ(rc.list->elem, "1");
  EXPECT_STREQ(rc.list->sitetype, "CLB");

  Parsed dot = parse(Parser::Block, 0, "CLB.AB.2");
  ASSERT_TRUE(dot.ok);
  // In the dotted notation each letter is one field: "AB" is row A and column B. The cleared
  // rcform tells the two notations apart.
  EXPECT_STREQ(dot.list->row, "A");
  EXPECT_STREQ(dot.list->col, "B");
  EXPECT_STREQ(dot.list->elem, "2");
  EXPECT_FALSE(dot.list->rcform);

  Parsed io = parse(Parser::IO, 0, "CLB.AB");
  ASSERT_TRUE(io.ok);
  // The IO parser keeps its result as one text and fills neither site type nor row, which is why
  // "CLB.AB" prints back without "CLB".
  EXPECT_STREQ(io.list->iotext, ".AB");
  EXPECT_EQ(io.list->sitetype, nullptr);
  EXPECT_EQ(io.list->row, nullptr);
}

TEST_F(LocText, LocfieldItems) {
  const char* text = "LOC<>CLB.AB;CC;LOC=x";
  const char* p = text;
  int isloc = 9, prohibit = 9;
  char* site = nullptr;
  EXPECT_EQ(locfield(&p, &isloc, &prohibit, &site), 1);
  EXPECT_EQ(isloc, 1);
  EXPECT_EQ(prohibit, 1);
  EXPECT_STREQ(loctoken(), ".AB");
  EXPECT_STREQ(site, "CLB");
  EXPECT_EQ(*p, ';');
  ++p;
  EXPECT_EQ(locfield(&p, &isloc, &prohibit, &site), 1);
  EXPECT_EQ(isloc, 0);
  EXPECT_EQ(prohibit, 0);
  EXPECT_STREQ(loctoken(), "CC");
  ++p;
  EXPECT_EQ(locfield(&p, &isloc, &prohibit, &site), 1);
  EXPECT_STREQ(loctoken(), "x");
  EXPECT_STREQ(site, "CLB");  // kept from the earlier item
  EXPECT_EQ(*p, '\0');
  EXPECT_EQ(locfield(&p, &isloc, &prohibit, &site), 0);

  const char* cont = "junk.AB";
  EXPECT_EQ(locfield(&cont, &isloc, &prohibit, &site), 1);
  EXPECT_STREQ(loctoken(), ".AB");  // the token before the '.' is dropped
  const char* blank = "  ;X";
  EXPECT_EQ(locfield(&blank, &isloc, &prohibit, &site), 0);
}

TEST_F(LocText, TransLocvals) {
  // Nonzero starting values show that all four results are set even when there is no entry.
  int r = 7, c = 7, r2 = 7, c2 = 7;
  trans_locvals(nullptr, &r, &c, &r2, &c2);
  EXPECT_EQ(r + c + r2 + c2, 0);

  loc* e = mkloc();
  e->rcform = 1;
  e->row = stralloc("12");
  e->col = stralloc("*");
  e->row2 = stralloc("3x");
  // One call covers four shapes: plain digits give 12, a wildcard gives -1, "3x" gives its leading
  // digits, and the missing second column gives 0.
  trans_locvals(e, &r, &c, &r2, &c2);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(r2, 3);
  EXPECT_EQ(c2, 0);

  e->col2 = stralloc("99999999999999999999");
  trans_locvals(e, &r, &c, &r2, &c2);
  // A number too large for an int stops at the largest int and does not wrap round, so it still
  // compares as larger than an ordinary column.
  EXPECT_EQ(c2, 2147483647);

  // Without rcform the fields are not read as numbers at all: row still holds "12", yet the result
  // is 0.
  e->rcform = 0;
  trans_locvals(e, &r, &c, &r2, &c2);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
}

TEST_F(LocText, GoodLocval) {
  EXPECT_EQ(good_locval(nullptr), 0);
  EXPECT_EQ(good_locval(""), 0);
  // The wildcard counts as a good character, so refusing "**" or a wildcard in an area takes a
  // separate check.
  EXPECT_EQ(good_locval("aZ9*"), 1);
  EXPECT_EQ(good_locval("A-"), 0);
  // A byte above 127 is refused; as a plain char it may be negative, which the character test has
  // to cope with.
  EXPECT_EQ(good_locval("\xc4"), 0);
}

// Parser choice by the owner's primitive kind (family 4 library).
struct KindCase {
  const char* type;  // symbol type, or null for a symbol without primitive
  const char* value;
  // An empty text has two meanings, told apart by the next field: with keepsloc true no parser
  // exists for the kind, with false a parser ran and refused the value.
  const char* written;  // expected entries, "" when nothing is parsed
  bool keepsloc;        // sym.loc still set afterwards
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << (c.type ? c.type : "(none)") << " LOC=" << c.value;
}

class SymLocKind : public RunTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SymLocKind, ChoosesParserByKind) {
  const KindCase& c = GetParam();
  network* net = nullptr;
  initnetwork(&net);
  setpart(net, "4005");
  sym* s = mksym();
  s->name = stralloc("S1");
  // A prim of -1 marks a symbol that has no primitive. The other types are looked up only after
  // setpart has given the network its part.
  s->prim = c.type ? symtype(net, c.type) : -1;
  // The owner must already have a zebloc: mksymlocs puts the text into it, and clears the pointer
  // when the value is refused.
  s->loc = mkzebloc();
  loc* r = nullptr;
  std::string out = stdout_of([&] { r = mksymlocs(s, 0, c.value); });
  EXPECT_EQ(written(r), c.written) << c.type << " " << c.value;
  EXPECT_EQ(s->loc != nullptr, c.keepsloc);
  if (c.keepsloc) {
    // The text is kept even for kinds without a parser, so the location is not lost although no
    // entries come from it.
    EXPECT_EQ(std::string(s->loc->text), std::string("LOC=") + c.value);
  }
  // Picks the rows whose kind has no parser. Refused rows are left out, as they print WARNING 31.
  if (!*c.written && c.keepsloc) {
    EXPECT_EQ(out, "");  // an unparsed LOC is silent
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SymLocKind,
    ::testing::Values(
        KindCase{"CLB", "AA", "LOC=AA", true},
        KindCase{"DFF", "P12", "LOC=P1", true},  // block parser: plain shape
        KindCase{"IOB", "P12", "LOC=P12", true}, KindCase{"IBUF", "T", "LOC=T", true},
        KindCase{"BUFGP", "P12", "LOC=P12", true}, KindCase{"INFF", "LB", "LOC=LB", true},
        KindCase{"TBUF", "TBUF.AA", "LOC=TBUF.AA", true}, KindCase{"PULLUP", "AA", "LOC=AA", true},
        KindCase{"CARRY", "CLB_R1C1", "LOC=CLB_R1C1", true}, KindCase{"HMAP", "AB", "LOC=AB", true},
        KindCase{"WAND", "DEC_R1C1", "LOC=DEC_R1C1", true},
        KindCase{"WAND", "dec_R1C1", "LOC=dec_R1C1", true},
        KindCase{"WAND", "tbuf_R1C1.1", "LOC=tbuf_R1C1.1", true},
        KindCase{"WORAND", " D E C_R2C2", "LOC=DEC_R2C2", true},
        KindCase{"WAND", "P12", "LOC=P12", true},
        KindCase{"WAND", "DECX_R1C1", "LOC=_R1C1", true},  // IO parser
        KindCase{"OSC4", "AA", "", true}, KindCase{"PULLDOWN", "**", "", true},
        KindCase{"MACRO", "AB", "", true}, KindCase{nullptr, "AB", "", true},
        KindCase{"CLB", "**", "", false}, KindCase{"IOB", "P1;P2", "", false}));

TEST_F(LocText, SignalLocsOnlyForExternalSignals) {
  network* net = nullptr;
  initnetwork(&net);
  sig* s = findsig(net, "PAD1");
  s->setrare().loc = mkzebloc();
  // The signal is not external here, so no entries are made, but the text is still stored.
  EXPECT_EQ(mksiglocs(s, 0, "P12"), nullptr);
  ASSERT_NE(s->rare().loc, nullptr);
  EXPECT_STREQ(s->rare().loc->text, "LOC=P12");

  sig* e = findsig(net, "PAD2");
  // Setting ext is the only difference from the first signal that matters for parsing.
  e->ext = 1;
  e->setrare().loc = mkzebloc();
  EXPECT_EQ(written(mksiglocs(e, 1, "T")), "LOC<>T");

  e->setrare().loc = mkzebloc();
  std::string out = stdout_of([&] { EXPECT_EQ(mksiglocs(e, 0, "P1;P2"), nullptr); });
  // A refused value drops the zebloc of the signal, just as it does for a symbol.
  EXPECT_EQ(e->rare().loc, nullptr);
  EXPECT_EQ(out, warning31("LOC=P1;P2", kIOArea, "SIG", "PAD2"));
}

TEST_F(LocText, ModelSymbolLocsByKind) {
  network* net = nullptr;
  initnetwork(&net);
  setpart(net, "4005");
  sym* owner = mksym();
  // Makes a fresh model symbol for each type, so a pointer cleared by one call cannot affect the
  // next check.
  auto mk = [&](const char* type) {
    modsym* m = mkmodsym(owner);
    m->name = stralloc("M1");
    m->prim = symtype(net, type);
    m->loc = mkzebloc();
    return m;
  };
  // Logic types such as AND go to the block parser, INFF and OBUF to the IO parser.
  EXPECT_EQ(written(mkmodsymlocs(mk("AND"), 0, "AB")), "LOC=AB");
  EXPECT_EQ(written(mkmodsymlocs(mk("INFF"), 0, "P12")), "LOC=P12");
  EXPECT_EQ(written(mkmodsymlocs(mk("OBUF"), 0, "TL")), "LOC=TL");
  modsym* iob = mk("IOB");
  EXPECT_EQ(mkmodsymlocs(iob, 0, "P12"), nullptr);  // no parser for this kind
  ASSERT_NE(iob->loc, nullptr);
  EXPECT_STREQ(iob->loc->text, "LOC=P12");
  // CLB and IOB are parsed on an ordinary symbol but not on a model symbol; there only the text is
  // kept.
  modsym* clb = mk("CLB");
  EXPECT_EQ(mkmodsymlocs(clb, 0, "AB"), nullptr);
  EXPECT_NE(clb->loc, nullptr);
  // A DFF does have a parser, so "**" is refused with a warning that names the model symbol, not
  // its owner.
  modsym* bad = mk("DFF");
  std::string out = stdout_of([&] { EXPECT_EQ(mkmodsymlocs(bad, 0, "**"), nullptr); });
  EXPECT_EQ(bad->loc, nullptr);
  EXPECT_EQ(out, warning31("LOC=**", kWhole, "SYM", "M1"));
}

// Null is accepted at each level: the owner, the value, and the zebloc given straight to a parser.
TEST_F(LocText, NullOwnerOrValueParsesNothing) {
  EXPECT_EQ(mksymlocs(nullptr, 0, "AA"), nullptr);
  EXPECT_EQ(mksiglocs(nullptr, 0, "AA"), nullptr);
  EXPECT_EQ(mkmodsymlocs(nullptr, 0, "AA"), nullptr);
  sym* s = mksym();
  EXPECT_EQ(mksymlocs(s, 0, nullptr), nullptr);
  EXPECT_EQ(getclbloc("U1", "SYM", nullptr, KIND_CLB), nullptr);
  // A new zebloc has no text yet, which the IO parser treats as nothing to parse.
  zebloc* z = mkzebloc();
  EXPECT_EQ(getioloc("U1", "SYM", z), nullptr);
}

}  // namespace
}  // namespace torvask
