// Record scanner: field splitting, keywords, record skipping, typed fields,
// message fitting, and inputs of any bytes.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/openwatch.h"
#include "common/testutil.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::exit_code_of;
using test::RunTest;
using test::stdout_of;

// Scans text as a fresh file.
struct Scan {
  // Closed by the destructor, so a Scan must not be copied: both copies would close the same
  // record.
  qelfile* fp;
  // The length is passed along with the data so that NUL bytes inside the text reach the scanner
  // and do not end it.
  explicit Scan(const std::string& text) : fp(qelfromtext(text.data(), text.size())) {
    // Needed before the first field is asked for; messages printed through plerror also take their
    // line number from the record being scanned.
    scanner_start(fp);
  }
  ~Scan() { qelclose(fp); }
};

// Stands in for a null result in comparisons, because an empty string is a valid field and must
// stay distinct from no field.
const char* const NOFIELD = "<none>";

// Every field of the first line, then what nextrec printed.
std::vector<std::string> fields(const std::string& text) {
  // The loop ends at the null that nextfield gives at a line end. nextrec is not called, so
  // "A\r\nB" yields only "A".
  Scan s(text);
  std::vector<std::string> v;
  while (char* f = nextfield(s.fp)) v.push_back(f);
  return v;
}

using ScannerFields = RunTest;

// An empty field exists only if a comma ends it: ",," has two fields and not three, and "SYM,A,"
// has two. Blanks inside a field stay, with every tab turned into one blank, so two tabs between A
// and B become two blanks.
TEST_F(ScannerFields, SplitsTrimsAndKeepsEmptyFields) {
  struct Case {
    std::string line;
    std::vector<std::string> want;
  } cases[] = {
      {"SYM,,B", {"SYM", "", "B"}},
      {"SYM,A,", {"SYM", "A"}},
      {"  SYM ,  my  name\t, B  ", {"SYM", "my  name", "B"}},
      {"A\t\tB", {"A  B"}},
      {",,", {"", ""}},
      {" , x", {"", "x"}},
      {"a, \t ,b", {"a", "", "b"}},
      {"x  \r  ,y\r", {"x", "y"}},
      {"A\r\nB", {"A"}},
      {"no line feed at the end", {"no line feed at the end"}},
      {"", {}},
      {"  \t\r", {}},
      // NUL bytes are dropped like carriage returns.
      {std::string("A\0B,\0,C", 7), {"AB", "", "C"}},
      {std::string("\0\0", 2), {}},
  };
  for (const Case& c : cases) {
    std::string out = stdout_of([&] { EXPECT_EQ(fields(c.line), c.want) << "line: " << c.line; });
    // Odd spacing and dropped bytes are normal input and must not cause a message.
    EXPECT_EQ(out, "");
  }
}

// The rest of the line is one field: its commas stay and only the outer blanks are trimmed.
// Afterwards both field calls give null until nextrec moves to the next line.
TEST_F(ScannerFields, LastFieldTakesTheRestOfTheLineWithCommas) {
  Scan s("SIG, a, b ,c  \t\nNEXT");
  EXPECT_STREQ(nextfield(s.fp), "SIG");
  EXPECT_STREQ(lastfield(s.fp), "a, b ,c");
  EXPECT_EQ(lastfield(s.fp), nullptr);  // the line end stays unread
  EXPECT_EQ(nextfield(s.fp), nullptr);
  EXPECT_EQ(nextrec(s.fp), 0);
  EXPECT_STREQ(nextfield(s.fp), "NEXT");
  EXPECT_EQ(s.fp->linenum, 2);
}

TEST_F(ScannerFields, FieldLengthLimit) {
  // The limit is hit when the collected text reaches 2047 characters, even if nothing follows:
  // 2046 is fine, 2047 is an error. With 2040 letters and 7 blanks the error comes too, although
  // only 2040 characters are kept. The excess is dropped up to the next comma or line end, so the
  // field after the comma is still read.
  struct Case {
    std::string text;
    bool error;
    size_t keep;            // length of the field kept
    const char* following;  // next field after it, or NOFIELD
  } cases[] = {
      {std::string(2046, 'a'), false, 2046, NOFIELD},
      {std::string(2047, 'a'), true, 2047, NOFIELD},
      // Trailing blanks count towards the limit but are not kept.
      {std::string(2040, 'a') + std::string(7, ' ') + ",X", true, 2040, "X"},
      {std::string(2046, 'a') + "   ,X", true, 2046, "X"},
      {std::string(3000, 'b') + ",X\nY", true, 2047, "X"},
      {std::string(3000, 'b') + "\r\n,X", true, 2047, NOFIELD},
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    std::string field, next;
    std::string out = stdout_of([&] {
      char* f = nextfield(s.fp);
      // Inside a lambda this leaves only the lambda, so the comparisons below still run and report
      // the case.
      ASSERT_NE(f, nullptr);
      field = f;
      char* n = nextfield(s.fp);
      next = n ? n : NOFIELD;
    });
    EXPECT_EQ(out, c.error ? "ERROR 1 at line 1: Field too long.\n" : "");
    EXPECT_EQ(field.size(), c.keep);
    EXPECT_EQ(next, c.following);
    EXPECT_EQ(errcnt(), c.error ? 1 : 0);
    // The cases share one run, so the counter is put back to keep each case's expected count at 0
    // or 1.
    errcnt() = 0;
  }
}

// For the rest of a line a comma is ordinary text, so the excess is dropped up to the line feed,
// taking ",d,e" with it. nextfield in the same place would have stopped at the comma and gone on
// with d.
TEST_F(ScannerFields, LongRestOfLineIsCutAtTheLineEndNotAtCommas) {
  Scan s("K," + std::string(2500, 'c') + ",d,e\nL");
  nextfield(s.fp);
  std::string out = stdout_of([&] { EXPECT_EQ(std::strlen(lastfield(s.fp)), 2047u); });
  EXPECT_EQ(out, "ERROR 1 at line 1: Field too long.\n");
  EXPECT_EQ(nextfield(s.fp), nullptr);
  EXPECT_EQ(nextrec(s.fp), 0);
  EXPECT_STREQ(nextfield(s.fp), "L");
}

using ScannerRecords = RunTest;

TEST_F(ScannerRecords, KeywordsIgnoreLetterCase) {
  struct Case {
    const char* word;
    int code;
  } cases[] = {
      {"zebnet", R_ZEBNET}, {"Prog", R_PROG},   {"PART", R_PART},   {"sym", R_SYM},
      {"pIn", R_PIN},       {"SETUP", R_SETUP}, {"pulse", R_PULSE}, {"CFG", R_CFG},
      {"end", R_END},       {"SIG", R_SIG},     {"pwr", R_PWR},     {"Ext", R_EXT},
      {"USER", R_USER},     {"eof", R_EOF},     {"MODEL", R_MODEL}, {"EndMod", R_ENDMOD},
      {"hier", R_HIER},     {"BUS", R_BUS},     {"hierg", R_HIERG},
  };
  for (const Case& c : cases) {
    Scan s(std::string(c.word) + ", A, B");
    std::string out = stdout_of([&] { EXPECT_EQ(rectype(s.fp), c.code) << c.word; });
    EXPECT_EQ(out, "");
    // rectype takes the keyword and its comma and no more; the handlers rely on finding the first
    // field next.
    EXPECT_STREQ(nextfield(s.fp), "A");
  }
  // A NUL is dropped inside a keyword too.
  Scan nul(std::string("p\0In, A", 8));
  // The count of 8 includes the NUL that ends the literal, so the text has one NUL inside the
  // keyword and one at the very end.
  EXPECT_EQ(rectype(nul.fp), R_PIN);
}

// Texts next to a keyword: shorter, longer, split, or holding a byte that only
// a careless letter-case fold would turn into a keyword's letter.
TEST_F(ScannerRecords, TextsNearAKeywordAreNoKeyword) {
  // The bytes d3 and f3 are S and s with the top bit set, so a comparison that ignored that bit
  // would take these texts for SYM. Others lack a letter or have one too many, which a comparison
  // of prefixes would miss.
  const char* const texts[] = {"SY",     "SYMS",   "ENDMODS", "ZEBNET2", "S YM",  "S\tYM",
                               "\xd3YM", "\xf3ym", "[IN",     "{in",     "PI@",   "pi`",
                               "EN",     "HIERGG", "EOFEOF",  "ENDMO",   "PROGX", "USE"};
  for (const char* t : texts) {
    Scan s(std::string(t) + ", A");
    std::string out = stdout_of([&] { EXPECT_EQ(rectype(s.fp), R_UNKNOWN) << t; });
    std::string shown = t;
    // The scanner turns tabs into blanks while it copies a field, so the message quotes "S\tYM"
    // with a blank.
    for (char& c : shown)
      if (c == '\t') c = ' ';
    EXPECT_EQ(out, "ERROR 10 at line 1: Unknown record type '" + shown + "'. Record ignored.\n");
  }
}

TEST_F(ScannerRecords, UnknownKeywordIsReportedAndItsLineDropped) {
  Scan s("FOO,1,2\nSIG, A");
  std::string out = stdout_of([&] {
    // An unknown keyword gives the same -1 as the end of the input; only nextrec tells the two
    // apart.
    EXPECT_EQ(rectype(s.fp), -1);
    EXPECT_EQ(nextrec(s.fp), 0);  // nothing left on the line: no WARNING 11
    EXPECT_EQ(rectype(s.fp), R_SIG);
  });
  EXPECT_EQ(out, "ERROR 10 at line 1: Unknown record type 'FOO'. Record ignored.\n");
  EXPECT_EQ(errcnt(), 1);
  EXPECT_STREQ(msg(), "Unknown record type 'FOO'. Record ignored.\n");
}

TEST_F(ScannerRecords, LinesWithAnEmptyFirstFieldAndBlankLinesAreSkippedAndCounted) {
  Scan s(",SYM,A,B\n   \n\t\r\n  ,x\n\nPIN, P");
  std::string out = stdout_of([&] { EXPECT_EQ(rectype(s.fp), R_PIN); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.fp->linenum, 6);
}

// The call that first meets the end still returns 0, so a record loop goes round once more; in
// that round rectype gives -1 and the next nextrec gives -1 as well. Both calls can be repeated at
// the end without harm.
TEST_F(ScannerRecords, EndOfInputNeedsTwoCallsOfNextrec) {
  Scan s("SIG, A\n\n");
  EXPECT_EQ(rectype(s.fp), R_SIG);
  nextfield(s.fp);
  EXPECT_EQ(nextrec(s.fp), 0);  // meets the end
  EXPECT_EQ(s.fp->linenum, 3);
  EXPECT_EQ(rectype(s.fp), -1);
  EXPECT_EQ(nextrec(s.fp), -1);
  EXPECT_EQ(nextrec(s.fp), -1);
  EXPECT_EQ(rectype(s.fp), -1);
}

// Leftover text is taken raw: leading blanks, commas and tabs stay as they are, whereas a field
// would be trimmed and its tabs replaced. Carriage returns are still dropped. In "A, B," the last
// comma belongs to field B, so nothing is left and no warning appears.
TEST_F(ScannerRecords, LeftoverTextIsQuotedExactlyAsInTheFile) {
  struct Case {
    std::string text;
    // How many fields are taken before nextrec is called; what they leave unread is what the
    // warning quotes.
    int fieldsread;
    std::string out;
  } cases[] = {
      {"SIG, A, B, C\nX", 2, "WARNING 11 at line 1: Input ignored: ' B, C'.\n"},
      {"PART, 3ABC, \r\nX", 2, "WARNING 11 at line 1: Input ignored: ' '.\n"},
      {"A,\tb ,\nX", 1, "WARNING 11 at line 1: Input ignored: '\tb ,'.\n"},
      {"A, B", 2, ""},
      {"A, B,", 2, ""},
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    for (int i = 0; i < c.fieldsread; ++i) nextfield(s.fp);
    std::string out = stdout_of([&] { EXPECT_EQ(nextrec(s.fp), 0); });
    EXPECT_EQ(out, c.out) << c.text;
    EXPECT_EQ(warncnt(), c.out.empty() ? 0 : 1);
    // Put back so that each case sees only its own warning.
    warncnt() = 0;
  }
}

TEST_F(ScannerRecords, MessagesQuotingHugeTextsFitTheMessageBuffer) {
  // A 10 MB leftover and a 10 MB unknown keyword: every message stays whole.
  std::string big(10 * 1024 * 1024, 'z');
  {
    Scan s("SIG," + big + "\nEOF");
    nextfield(s.fp);
    std::string out = stdout_of([&] { nextrec(s.fp); });
    // The limit applies to the text without the line prefix. The fixed words take 19 characters,
    // which leaves 2028 of the quoted ones.
    EXPECT_EQ(std::strlen(msg()), 2047u);
    EXPECT_EQ(std::string(msg()).substr(0, 17), "Input ignored: 'z");
    EXPECT_EQ(std::string(msg()).substr(2044), "'.\n");
    EXPECT_EQ(out, "WARNING 11 at line 1: " + std::string(msg()));
    EXPECT_EQ(rectype(s.fp), R_EOF);
    EXPECT_EQ(s.fp->linenum, 2);
  }
  {
    Scan s(big + ",\nEOF");
    std::string out = stdout_of([&] { EXPECT_EQ(rectype(s.fp), -1); });
    std::string m = msg();
    // The keyword is cut twice: first to 2047 characters by the field limit, then to 2007 so that
    // the 40 fixed characters of the message fit around it.
    EXPECT_EQ(m.size(), 2047u);
    EXPECT_EQ(m.substr(m.size() - 19), "'. Record ignored.\n");
    EXPECT_EQ(out, "ERROR 1 at line 1: Field too long.\nERROR 10 at line 1: " + m);
  }
}

using ScannerTyped = RunTest;

// The result is 0 for a number, 1 for an empty or absent field and -1 for other text. A lone sign
// counts as a number with value 0, and blanks inside the digits are an error. 4294967303 is 2^32 +
// 7 and wraps to 7.
TEST_F(ScannerTyped, IntField) {
  struct Case {
    const char* text;
    int rc;
    int value;
  } cases[] = {
      {"+7", 0, 7},   {"-12", 0, -12},      {" 42 ", 0, 42}, {"7a", -1, 7},
      {"1 2", -1, 1}, {",", 1, 0},          {"", 1, 0},      {"x", -1, 0},
      {"-", 0, 0},    {"4294967303", 0, 7},  // beyond the int range: wraps
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    // A start value that no case expects, so a field call that stores nothing would be noticed.
    int v = 99;
    EXPECT_EQ(intfield(s.fp, &v), c.rc) << c.text;
    // After an error the stored value is not compared; the values in those rows are not checked.
    if (c.rc != -1) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Unlike intfield, this leaves the variable untouched unless the result is 0, which is why the
// rows with 1 and -1 expect the start value 77. Exponents are refused, yet a second point is let
// through and merely ends the number: 1.2.3 reads as 1.2.
TEST_F(ScannerTyped, FloatField) {
  struct Case {
    const char* text;
    int rc;
    double value;
  } cases[] = {
      {"2.5", 0, 2.5},   {"-.5", 0, -0.5}, {"+3", 0, 3.0},    {"1.2.3", 0, 1.2},
      {".", 0, 0.0},     {"-", 0, 0.0},    {"1e3", -1, 77.0}, {"5-", -1, 77.0},
      {"1 5", -1, 77.0}, {",", 1, 77.0},   {"", 1, 77.0},
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    double v = 77.0;
    EXPECT_EQ(floatfield(s.fp, &v), c.rc) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

// One number serves as both minimum and maximum. With a colon, an empty left side means 0 and an
// empty right side repeats the left, so "5:" gives 5 and 5. The order of the two is not checked:
// 1:-.5 is accepted.
TEST_F(ScannerTyped, DelayField) {
  struct Case {
    const char* text;
    int rc;
    double min, max;
  } cases[] = {
      {"2.5", 0, 2.5, 2.5},  {"1:3", 0, 1, 3},    {" :4", 0, 0, 4},    {"1 : 3", 0, 1, 3},
      {"5:", 0, 5, 5},       {"1 2:3", -1, 0, 0}, {"1:2:3", -1, 1, 0}, {"x:1", -1, 0, 0},
      {"1:-.5", 0, 1, -0.5}, {"", 1, 0, 0},
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    // No row expects 9, so both variables must be written in every case, errors included. For
    // "1:2:3" the minimum is already 1 when the error is found, and the maximum is 0.
    double mn = 9, mx = 9;
    EXPECT_EQ(dlyfield(s.fp, &mn, &mx), c.rc) << c.text;
    EXPECT_DOUBLE_EQ(mn, c.min) << c.text;
    EXPECT_DOUBLE_EQ(mx, c.max) << c.text;
  }
}

// A field of more than one character is an error but still stores its first character, and an
// absent field stores a NUL. Blanks around the character do not count.
TEST_F(ScannerTyped, CharField) {
  struct Case {
    const char* text;
    int rc;
    char c;
  } cases[] = {{"I", 0, 'I'}, {" o ", 0, 'o'}, {"IN", -1, 'I'}, {",", 1, '\0'}, {"", 1, '\0'}};
  for (const Case& c : cases) {
    Scan s(c.text);
    char ch = 'q';
    EXPECT_EQ(charfield(s.fp, &ch), c.rc) << c.text;
    EXPECT_EQ(ch, c.c) << c.text;
  }
}

// The field is split at the first '=' or '>'. One '<' just before it is dropped, so "<>" and ">"
// both mean exclusion. Blanks before the operator go first, but not those before the dropped '<':
// "AB <=C" gives the name "AB " with its blank.
TEST_F(ScannerTyped, ParmField) {
  struct Case {
    const char* text;
    const char* name;   // nullptr: no parameter
    const char* value;  // nullptr: no value
    // Without an operator the flag is not written at all, so a caller has to give it a value
    // before the call.
    int excl;           // 7: left as it was
  } cases[] = {
      {"LOC = CLB_R1C1", "LOC", "CLB_R1C1", 0},
      {"LOC<>CLB_R1C1", "LOC", "CLB_R1C1", 1},
      {"LOC >  P1", "LOC", "P1", 1},
      {"FAST", "FAST", nullptr, 7},
      {"INIT=", "INIT", nullptr, 0},
      {"A<B=C", "A<B", "C", 0},
      {"=ABC", "", "ABC", 0},
      {"<>X", "", "X", 1},
      {"A=B=C", "A", "B=C", 0},
      {"AB <=C", "AB ", "C", 0},
      {"A < B=C", "A < B", "C", 0},
      {"A<  =C", "A", "C", 0},
      {"LONG_PARAMETER_NAME_X = 5", "LONG_PARAMETER_NAME_X", "5", 0},
      {"LONG_PARAMETER_NAME<X>7", "LONG_PARAMETER_NAME<X", "7", 1},
      {"LONG_PARAMETER_NAME_XY<>", "LONG_PARAMETER_NAME_XY", nullptr, 1},
      {"A_NAME_WITHOUT_ANY_VALUE_AT_ALL", "A_NAME_WITHOUT_ANY_VALUE_AT_ALL", nullptr, 7},
      {", ,  ,FAST", "FAST", nullptr, 7},
      {", ,", nullptr, nullptr, 7},
      {"", nullptr, nullptr, 7},
  };
  for (const Case& c : cases) {
    Scan s(c.text);
    // A made-up pointer that is not null, so the test can tell a null written by parmfield from a
    // variable left alone.
    char* name = reinterpret_cast<char*>(1);
    char* value = reinterpret_cast<char*>(1);
    int excl = 7;
    // Empty fields are passed over, so 0 means that no parameter is left on the line. This is what
    // lets callers use the result as a loop condition.
    EXPECT_EQ(parmfield(s.fp, &name, &value, &excl), c.name ? 1 : 0) << c.text;
    if (c.name)
      EXPECT_STREQ(name, c.name) << c.text;
    else
      EXPECT_EQ(name, nullptr);
    if (c.value)
      EXPECT_STREQ(value, c.value) << c.text;
    else
      EXPECT_EQ(value, nullptr) << c.text;
    EXPECT_EQ(excl, c.excl) << c.text;
  }
}

// The number ends at the first character that cannot belong to it, and exponents are not accepted:
// 1e3 gives 1 and a warning. A suffix that the function does not know still leaves the number in
// force and only sets ns to 0.
TEST_F(ScannerTyped, DutyCycle) {
  struct Case {
    const char* value;
    float result;
    int ns;
    const char* out;
  } cases[] = {
      {"40", 40.0f, 0, ""},
      {"10ns", 10.0f, 1, ""},
      {"2.5N", 2.5f, 1, ""},
      {"-3", -3.0f, 0, ""},
      {"10ps", 10.0f, 0, "WARNING 30 at line 1: Symbol 'U1' has invalid parameter value '10ps'.\n"},
      {"1e3", 1.0f, 0, "WARNING 30 at line 1: Symbol 'U1' has invalid parameter value '1e3'.\n"},
  };
  for (const Case& c : cases) {
    Scan s("");
    // The value has to lie in writable memory because getdutycycle may change the text it is
    // given; the check on bad below shows such a change.
    char buf[32];
    std::strcpy(buf, c.value);
    // Neither 0 nor 1, so each call must be seen to write the flag.
    int ns = 5;
    float v = 0;
    std::string out = stdout_of([&] { v = getdutycycle("Symbol", "U1", buf, &ns); });
    EXPECT_FLOAT_EQ(v, c.result) << c.value;
    EXPECT_EQ(ns, c.ns) << c.value;
    EXPECT_EQ(out, c.out);
  }
  int ns = 5;
  // With no value the result is -1, and the flag is still written.
  EXPECT_FLOAT_EQ(getdutycycle("Signal", "S", nullptr, &ns), -1.0f);
  EXPECT_EQ(ns, 0);
  char bad[] = "7x";
  std::string out = stdout_of([&] { getdutycycle(nullptr, nullptr, bad, &ns); });
  // A null kind and a null name print as empty texts, which leaves the two blanks in a row.
  EXPECT_EQ(out, "WARNING 30 at line 1:  '' has invalid parameter value '7x'.\n");
  // The text is cut after the number in place, so a caller that needs the full text must use it
  // before the call.
  EXPECT_STREQ(bad, "7");
}

// decval reads the longest decimal number at the start of the text and gives 0 when there is none.
// An exponent mark without digits is left out, so "1e" is 1. Hexadecimal and "inf", which strtod
// would accept, count as no number beyond their leading digits.
TEST_F(ScannerTyped, Conversions) {
  struct D {
    const char* text;
    double value;
  } decs[] = {{"10MHz", 10}, {"1e3x", 1000}, {"1e", 1},     {"-2.5e-1", -0.25},
              {"+.5", 0.5},  {"abc", 0},     {"0x10", 0},   {"inf", 0},
              {"5.", 5},     {"-", 0},       {"1E+2", 100}, {nullptr, 0}};
  for (const D& d : decs) EXPECT_DOUBLE_EQ(decval(d.text), d.value) << (d.text ? d.text : "null");
  // A one with 400 zeros is beyond the range of a double and becomes infinity, not an error.
  EXPECT_TRUE(std::isinf(decval(("1" + std::string(400, '0')).c_str())));
  // The same holds for a double outside the range of a float, whose largest value is about 3.4e38,
  // on either side of zero.
  EXPECT_TRUE(std::isinf(tofloat(1e300)));
  EXPECT_TRUE(std::isinf(tofloat(-1e300)));
}

// The decimal conversion takes short numbers without the C library; every
// double it gives must be the one that strtod gives for the same number
// prefix, bit for bit: near the limits of the short way (19 digits, 2^53,
// powers of ten up to 22), with signs, zeros, exponents and trailing text.
TEST_F(ScannerTyped, DecimalConversionMatchesTheCLibraryBitForBit) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "-0.0e5",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "18014398509481985",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "4.9e-324",
                                    "1.7976931348623157e308",
                                    "123456789012345678e-22",
                                    "0.000000000000000000000000001",
                                    "000000000000000000000000012.5",
                                    "5e-1x",
                                    "7.e2",
                                    ".000001",
                                    "1.5:2",
                                    "99999999999999999999e-5",
                                    "3.14159265358979323846"};
  // The fixed seed makes the same texts in every run, so a failure can be repeated.
  std::mt19937_64 rng(99);
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (rng() % 3 == 0) t += rng() % 2 ? '-' : '+';
    // Up to 11 digits on each side of the point, up to 22 together, so the texts fall on both
    // sides of the 19-digit limit. With none on either side the text may be empty or a bare sign,
    // which must give 0.
    int intd = static_cast<int>(rng() % 12), fracd = static_cast<int>(rng() % 12);
    for (int k = 0; k < intd; ++k) t += static_cast<char>('0' + rng() % 10);
    if (fracd || rng() % 2) t += '.';
    for (int k = 0; k < fracd; ++k) t += static_cast<char>('0' + rng() % 10);
    // The exponent runs from -30 to 30 and so crosses the limit of 22 in both directions.
    if (rng() % 4 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 61) - 30);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double want = std::strtod(t.c_str(), nullptr);
    // strtod reads a bare "." or sign as no number, as decval does; it would
    // also read hexadecimal and "inf", which the number texts here never hold.
    double got = decval(t.c_str());
    // Compares the bytes because == would take -0.0 and 0.0 as equal; a difference in the last bit
    // shows as well.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " vs " << want;
  }

  struct I {
    const char* text;
    int value;
  } ints[] = {{"12abc", 12}, {"-3", -3}, {"+", 0}, {"x", 0}, {"4294967297", 1}, {nullptr, 0}};
  // intval stops at the first character that is not a digit, gives 0 for null and wraps like
  // intfield: 4294967297 is 2^32 + 1 and gives 1.
  for (const I& i : ints) EXPECT_EQ(intval(i.text), i.value) << (i.text ? i.text : "null");
}

using ScannerMessages = RunTest;

TEST_F(ScannerMessages, PlerrorPrintsCountsAndKeepsTheText) {
  Scan s("");
  // Set by hand to show that messages use the record's current line number, though plerror is not
  // handed the record.
  s.fp->linenum = 42;
  std::string out = stdout_of([] {
    // The second argument separates errors (1) from warnings (0) and selects the counter; the
    // third is the number printed.
    plerror("first\n", 1, 3);
    plerror("second\n\tmore\n", 0, 30);
  });
  EXPECT_EQ(out, "ERROR 3 at line 42: first\nWARNING 30 at line 42: second\n\tmore\n");
  EXPECT_EQ(errcnt(), 1);
  EXPECT_EQ(warncnt(), 1);
  // Only the latest text is kept, so it has to be read before the next message.
  EXPECT_STREQ(msg(), "second\n\tmore\n");
}

// Line numbers go on past 2^31 and print in full.
TEST_F(ScannerMessages, LineNumbersBeyondTheIntRange) {
  Scan s("A\n\n \nB, x\n");
  // This is 2^31 - 2. The three line feeds before B take it to 2^31 + 1, past the largest int.
  s.fp->linenum = 2147483646LL;
  nextfield(s.fp);
  std::string out = stdout_of([&] {
    nextrec(s.fp);
    nextfield(s.fp);
    plerror("far\n", 1, 2);
  });
  EXPECT_EQ(s.fp->linenum, 2147483649LL);
  EXPECT_EQ(out, "ERROR 2 at line 2147483649: far\n");
  s.fp->linenum = 9000000000000000000LL;
  out = stdout_of([&] { nextrec(s.fp); });
  // The warning carries the number of the line that holds the leftover text, so it is printed
  // before the line feed is counted.
  EXPECT_EQ(out, "WARNING 11 at line 9000000000000000000: Input ignored: ' x'.\n");
}

TEST_F(ScannerMessages, FitmsgCutsOnlyTheQuotedTexts) {
  EXPECT_STREQ(fitmsg("a '%s' b %d %c %%\n", "x", -5, 'Q'), "a 'x' b -5 Q %\n");

  std::string one(3000, 'o');
  std::string m = fitmsg("Input ignored: '%s'.\n", one.c_str());
  // The fixed part takes 19 characters, so 2028 of the 3000 are kept and the message fills the
  // limit exactly.
  EXPECT_EQ(m.size(), 2047u);
  EXPECT_EQ(m, "Input ignored: '" + std::string(2028, 'o') + "'.\n");

  // Two long texts share the room; a short one is never cut.
  std::string a(3000, 'a'), b(3000, 'b');
  m = fitmsg("[%s|%s|%s]\n", a.c_str(), "short", b.c_str());
  EXPECT_EQ(m.size(), 2047u);
  // The position of the first bar, less the opening bracket, is the length left of the first text.
  // The second length follows from the total: 8 characters stand around "short" and the first
  // bracket, and 2 at the end.
  size_t na = m.find('|') - 1;
  size_t nb = m.size() - 2 - (na + 8);
  EXPECT_EQ(m.substr(na + 1, 7), "|short|");
  EXPECT_EQ(m.substr(m.size() - 2), "]\n");
  EXPECT_EQ(m, "[" + a.substr(0, na) + "|short|" + b.substr(0, nb) + "]\n");
  // Ten characters are fixed or short, which leaves 2037 for the two long texts. That is an odd
  // number, so their shares differ by one.
  EXPECT_LE(na > nb ? na - nb : nb - na, 1u);
}

using ScannerInput = RunTest;

TEST_F(ScannerInput, FilesAreReadWholeAndMissingOnesGiveNull) {
  std::string dir = test::scratch_dir();
  std::string text("ZEBNET, 2\r\nA\0B, c\n", 18);
  test::write_file(dir + "/net.qel", text);
  qelfile* fp = qelopen((dir + "/net.qel").c_str());
  ASSERT_NE(fp, nullptr);
  // The file is held byte for byte, carriage return and NUL included. These are dropped only when
  // fields are read, as the "AB" below shows.
  EXPECT_EQ(std::string(fp->data, fp->len), text);
  scanner_start(fp);
  EXPECT_EQ(rectype(fp), R_ZEBNET);
  EXPECT_STREQ(nextfield(fp), "2");
  nextrec(fp);
  EXPECT_STREQ(nextfield(fp), "AB");
  qelclose(fp);

  EXPECT_EQ(qelopen((dir + "/absent.qel").c_str()), nullptr);
  // Closing null is allowed, so a caller need not test the result of a failed open.
  qelclose(nullptr);
}

// A directory, FIFO or device is no netlist: it is refused without being read,
// so a FIFO without a writer or an endless device never holds up the run. A
// link to a regular file is read.
TEST_F(ScannerInput, OnlyRegularFilesAreRead) {
  std::string dir = test::scratch_dir();
  test::write_file(dir + "/net.qel", "ZEBNET, 2\n");
  ASSERT_EQ(symlink((dir + "/net.qel").c_str(), (dir + "/link.qel").c_str()), 0);
  // The link is followed before the kind of file is judged: the link above leads to a regular file
  // and is read, this one leads to an endless device and is refused.
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.qel").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/pipe.qel").c_str(), 0666), 0);
  qelfile* fp = qelopen((dir + "/link.qel").c_str());
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(std::string(fp->data, fp->len), "ZEBNET, 2\n");
  qelclose(fp);
  EXPECT_EQ(qelopen(dir.c_str()), nullptr);
  EXPECT_EQ(qelopen((dir + "/zero.qel").c_str()), nullptr);
  EXPECT_EQ(qelopen("/dev/null"), nullptr);

  // Nor is the FIFO opened: the kernel reports every open of it. The test
  // holds the FIFO open itself, for reading and writing, so that an open by
  // qelopen, which would wait for a writer, comes back at once and is seen;
  // it waits for qelopen to return or for an open, whichever comes first,
  // then lets go of the FIFO, which ends a read of it.
  const std::string pipe = dir + "/pipe.qel";
  const int held = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0) << std::strerror(errno);
  test::openwatch opened;
  // Started after the test's own open, so that one is not taken for an open by qelopen.
  ASSERT_TRUE(opened.watch(pipe)) << std::strerror(errno);
  // Signals that qelopen has returned, so that the wait below also ends when the FIFO is never
  // opened, which is the expected course.
  const int returned = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(returned, 0) << std::strerror(errno);
  qelfile* got = nullptr;
  context* run = &cur();  // the reader works on the test's run
  std::thread reader([&] {
    usecontext use(*run);
    got = qelopen(pipe.c_str());
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(returned, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  opened.wait_open_or(returned);
  ::close(held);
  // Joined before got is read, since the thread writes it.
  reader.join();
  ::close(returned);
  EXPECT_FALSE(opened.seen()) << "opening a FIFO would wait for a writer";
  EXPECT_EQ(got, nullptr);
  qelclose(got);
}

// The reader owns every record it opened: a fatal stop inside a handler
// leaves the record to the reader, and its reset releases it.
TEST_F(ScannerInput, RecordsLeftOpenByAStopAreReleasedOnReset) {
  std::string dir = test::scratch_dir();
  // There is no PART record, so the reader stops at the first symbol, in the middle of the read.
  test::write_file(dir + "/nopart.qel", "ZEBNET, 2\nSYM, U1, DFF\nEND\nEOF\n");
  network* net = initnetwork(nullptr);
  qelfile* fp = qelopen((dir + "/nopart.qel").c_str());
  ASSERT_NE(fp, nullptr);
  int code = 0;
  stdout_of([&] { code = exit_code_of([&] { readnet(net, fp); }); });
  EXPECT_EQ(code, 6);
  // The stop went past every close, so the record still counts as open.
  EXPECT_EQ(qelopencount(), 1u);
  // This closes fp, so the test must not close it again.
  reset_scanner();
  EXPECT_EQ(qelopencount(), 0u);

  // Records close in any order.
  qelfile* a = qelfromtext("a");
  qelfile* b = qelfromtext("b");
  qelfile* c = qelfromtext("c");
  qelclose(b);
  EXPECT_EQ(qelopencount(), 2u);
  qelclose(c);
  qelclose(a);
  EXPECT_EQ(qelopencount(), 0u);
  // The result is dropped on purpose: only qelcloseall can still reach this record.
  qelfromtext("left");
  qelcloseall();
  EXPECT_EQ(qelopencount(), 0u);
}

// A plain one-character-at-a-time reader with one character of push-back, as
// the field and record rules describe it; the real scanner, with its fast
// paths, must agree with it on fields, line numbers and every message.
struct LiteralScanner {
  std::string d;
  size_t pos = 0;
  int line = 1;
  // Set when nextrec meets the end; only the call after that returns -1.
  bool ateof = false;
  // Collects messages in the form in which they are printed, prefix included, to be compared with
  // the captured output.
  std::string out;

  // The cast keeps a byte such as ff from turning into -1, which would look like the end of the
  // input.
  int get() { return pos < d.size() ? static_cast<unsigned char>(d[pos++]) : EOF; }
  // Field text, or NOFIELD.
  std::string field(bool comma_ends) {
    std::string buf;
    // The length up to the last character that is not blank. Trailing blanks count in buf towards
    // the limit, but are cut off with this at the end.
    size_t textlen = 0;
    int end = EOF;
    for (;;) {
      int c = get();
      if (c == EOF) break;
      if (c == '\n') {
        // Puts the line feed back, so that further calls on this line find nothing and nextrec can
        // count the line.
        --pos;
        end = c;
        break;
      }
      if (c == ',' && comma_ends) {
        end = c;
        break;
      }
      if (c == '\r' || c == '\0') continue;
      if (c == ' ' || c == '\t') {
        // Leading blanks are not collected and so do not count towards the limit.
        if (buf.empty()) continue;
        buf += ' ';
      } else {
        buf += static_cast<char>(c);
        textlen = buf.size();
      }
      if (buf.size() == 2047) {
        out += "ERROR 1 at line " + std::to_string(line) + ": Field too long.\n";
        // Drops the excess up to the same end that the field would have had: a comma is consumed,
        // a line feed is put back.
        for (;;) {
          int e = get();
          if (e == EOF) break;
          if (e == '\n') {
            --pos;
            end = e;
            break;
          }
          if (e == ',' && comma_ends) {
            end = e;
            break;
          }
        }
        break;
      }
    }
    // Text or a comma makes a field; blanks followed by the line end or the end of the input do
    // not.
    if (textlen == 0 && end != ',') return NOFIELD;
    return buf.substr(0, textlen);
  }
  int nextrec() {
    if (ateof) return -1;
    std::string rest;
    int c;
    while ((c = get()) != EOF && c != '\n')
      if (c != '\r' && c != '\0' && rest.size() < 2047) rest += static_cast<char>(c);
    // Carriage returns and NULs were not collected, so a line with only those left gives no
    // warning.
    if (!rest.empty()) {
      std::string m = "Input ignored: '" + rest + "'.\n";
      if (m.size() > 2047) m = "Input ignored: '" + rest.substr(0, 2047 - 19) + "'.\n";
      out += "WARNING 11 at line " + std::to_string(line) + ": " + m;
    }
    if (c == '\n') ++line;
    for (;;) {
      c = get();
      if (c == '\n') {
        ++line;
      } else if (c == EOF) {
        // Still returns 0: the end is reported by the next call.
        ateof = true;
        return 0;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\0') {
        // Puts back the first character of the next record. The blanks before it are gone already,
        // which changes nothing, since fields skip leading blanks.
        --pos;
        return 0;
      }
    }
  }
};

TEST_F(ScannerInput, AgreesWithAPlainCharacterReader) {
  std::mt19937 rng(4711);
  const char alphabet[] = {',', '\n', '\r', '\0', ' ', '\t', 'a', 'B', '=', '\xe9', '\x01'};
  for (int round = 0; round < 1500; ++round) {
    // Every tenth round may be long, with up to 8999 characters; the length can also be 0.
    size_t len = rng() % (round % 10 == 0 ? 9000 : 300);
    std::string text(len, ' ');
    for (char& c : text) c = alphabet[rng() % sizeof alphabet];
    if (round % 5 == 0)  // a run near the field limit, of text or of blanks
      text.insert(rng() % (len + 1), std::string(2030 + rng() % 30, rng() % 2 ? 'x' : ' '));
    else if (round % 5 == 1)  // runs across the blocks of the field copy
      for (int k = 0; k < 8; ++k)
        text.insert(rng() % (text.size() + 1), std::string(rng() % 70, 'q'));
    LiteralScanner model;
    model.d = text;
    Scan s(text);
    std::vector<std::string> got, want;
    std::string out = stdout_of([&] {
      // Both scanners get the same random mix of calls, also ones that make no sense in a real
      // read, such as several nextrec calls in a row. The cap only guards against a loop that
      // never ends.
      for (int step = 0; step < 20000; ++step) {
        int op = static_cast<int>(rng() % 4);
        if (op == 3) {
          int rc = nextrec(s.fp);
          got.push_back("rec " + std::to_string(rc) + " line " + std::to_string(s.fp->linenum));
          int mrc = model.nextrec();
          want.push_back("rec " + std::to_string(mrc) + " line " + std::to_string(model.line));
          if (rc == -1 || mrc == -1) break;
        } else {
          char* f = op == 2 ? lastfield(s.fp) : nextfield(s.fp);
          got.push_back(f ? f : NOFIELD);
          // The flag is false just for the rest-of-line call, matching the choice between
          // lastfield and nextfield above.
          want.push_back(model.field(op != 2));
        }
      }
    });
    ASSERT_EQ(got, want) << "round " << round;
    // Messages must agree too, in text and order, so a fast path cannot move or lose a report.
    ASSERT_EQ(out, model.out) << "round " << round;
  }
}

// Drives the scanner over random bytes the way the record loops do: it must end
// after at most one step per line, never read out of bounds, never overflow.
TEST_F(ScannerInput, RandomBytesNeverCrashOrHang) {
  std::mt19937 rng(12345);
  const char alphabet[] = {',', '\n', '\r', ' ', '\t', '\0', '=', '<', '>', ':', '.',    '-',
                           '+', 'n',  '1',  '9', 'E',  'S',  'I', 'G', 'Y', 'M', '\xff', '\x80'};
  for (int round = 0; round < 300; ++round) {
    size_t len = rng() % 6000;
    std::string text(len, ' ');
    for (char& c : text)
      c = (rng() % 4) ? alphabet[rng() % sizeof alphabet] : static_cast<char>(rng() & 0xff);
    // A third of the rounds begin with a field of 2100 to 2199 letters, well over the limit, so
    // the cutting is exercised and not left to chance.
    if (round % 3 == 0) text = "SIG, " + std::string(2100 + rng() % 100, 'q') + text;
    Scan s(text);
    // Counts the line feeds plus one, since text without a line feed is still a line.
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    size_t steps = 0;
    std::string out = stdout_of([&] {
      for (;;) {
        // Each round must use up a line. The two extra steps allow for the end, which nextrec
        // first answers with 0 and then with -1.
        ASSERT_LE(++steps, lines + 2);
        // The result is ignored: the typed fields must cope with whatever rectype leaves, the end
        // of the input included.
        rectype(s.fp);
        int i;
        double a, b;
        char c;
        char *name, *value;
        int excl = 0;
        switch (rng() % 5) {
          case 0: intfield(s.fp, &i); break;
          case 1: dlyfield(s.fp, &a, &b); break;
          case 2: charfield(s.fp, &c); break;
          case 3:
            // Ends because each call takes a field off the line. getdutycycle gets the value
            // itself and may shorten it, which is harmless because it is not used again.
            while (parmfield(s.fp, &name, &value, &excl))
              if (value) getdutycycle("Signal", name, value, &i);
            break;
          default: lastfield(s.fp); break;
        }
        // Position equal to length is the valid state at the end of the input; anything beyond
        // would mean that a read went too far.
        ASSERT_LE(s.fp->pos, s.fp->len);
        ASSERT_LT(std::strlen(msg()), static_cast<size_t>(MSGSIZE));
        if (nextrec(s.fp) == -1) break;
      }
    });
    // Repeated outside the lambda, since a failed assertion in there leaves only the lambda, and
    // to check the position after the final step.
    ASSERT_LE(s.fp->pos, s.fp->len);
  }
}

}  // namespace
}  // namespace torvask
