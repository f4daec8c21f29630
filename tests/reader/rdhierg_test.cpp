// HIERG records: validation, LOC parameters, file order.
#include <string>
#include <vector>

#include "common/testutil.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "reader/netparse.h"
#include "reader/netread.h"
#include "reader/readtext.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::RunTest;
using test::stdout_of;

using test::Read;

// A netlist body read after "ZEBNET, 2": its first line is line 2.
Read readbody(const std::string& body) { return test::readtext("ZEBNET, 2\n" + body + "EOF\n"); }

using HiergRead = RunTest;

// An id may carry a plus sign: "+4" is read as 4. The second record names the first as its parent
// by id 3, while parent 0 names no record here.
TEST_F(HiergRead, RecordsAreKeptInFileOrder) {
  Read r = readbody(
      "HIERG, 3, ADDER8, U5, add8.qel, 0\n"
      "HIERG, +4, MUX, U6, mux.qel, 3\n");
  EXPECT_EQ(r.out, "");
  hierg* h = r.net->hiergs;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->id, 3);
  EXPECT_STREQ(h->type, "ADDER8");
  EXPECT_STREQ(h->name, "U5");
  EXPECT_STREQ(h->filename, "add8.qel");
  EXPECT_EQ(h->parentid, 0);
  EXPECT_EQ(h->loc, nullptr);
  ASSERT_NE(h->next, nullptr);
  EXPECT_EQ(h->next->id, 4);
  EXPECT_EQ(h->next->parentid, 3);
  EXPECT_EQ(h->next->next, nullptr);
  // The tail must follow each addition and point to the last record, here the one with id 4.
  EXPECT_EQ(r.net->hiergtail, h->next);
}

// The fields are checked from left to right and the first bad one ends the record with a single
// error. Whatever stands after that field is still unread and comes back as warning 11: with id 0
// this is ' ADDER8, U5, add8.qel, 0'. When the bad field is the last one, as with parent -1, no
// warning follows. An id of 0 is refused, but a parent id of 0 is valid.
TEST_F(HiergRead, InvalidRecordsLeaveTheirRestToTheNextRecordSearch) {
  const std::string tail = "\tHIERG record ignored.\n";
  struct Case {
    const char* record;
    std::string out;
  } cases[] = {
      {"HIERG, 0, ADDER8, U5, add8.qel, 0",
       "ERROR 28 at line 2: Missing id on HIERG record.\n" + tail +
           "WARNING 11 at line 2: Input ignored: ' ADDER8, U5, add8.qel, 0'.\n"},
      {"HIERG, x, A", "ERROR 28 at line 2: Missing id on HIERG record.\n" + tail +
                          "WARNING 11 at line 2: Input ignored: ' A'.\n"},
      {"HIERG", "ERROR 28 at line 2: Missing id on HIERG record.\n" + tail},
      {"HIERG, 3", "ERROR 28 at line 2: Missing type on HIERG record.\n" + tail},
      {"HIERG, 3, T", "ERROR 28 at line 2: Missing name on HIERG record.\n" + tail},
      {"HIERG, 3, T, , f, 0", "ERROR 28 at line 2: Missing name on HIERG record.\n" + tail +
                                  "WARNING 11 at line 2: Input ignored: ' f, 0'.\n"},
      {"HIERG, 3, ADDER8, U5", "ERROR 28 at line 2: Missing filename on HIERG record.\n" + tail},
      {"HIERG, 3, ADDER8, U5, add8.qel, -1",
       "ERROR 28 at line 2: Missing parent id on HIERG record.\n" + tail},
      {"HIERG, 3, ADDER8, U5, add8.qel",
       "ERROR 28 at line 2: Missing parent id on HIERG record.\n" + tail},
      {"HIERG, 3, ADDER8, U5, add8.qel, 1.5, LOC=AA",
       "ERROR 28 at line 2: Missing parent id on HIERG record.\n" + tail +
           "WARNING 11 at line 2: Input ignored: ' LOC=AA'.\n"},
  };
  for (const Case& c : cases) {
    Read r = readbody(std::string(c.record) + "\n");
    EXPECT_EQ(r.out, c.out) << c.record;
    // The record joins the list only after all its required fields have passed, so a refused one
    // leaves no half-filled entry.
    EXPECT_EQ(r.net->hiergs, nullptr) << c.record;
  }
}

// The stored text is the whole parameter with its name and operator, not just the value. "<>" in
// place of "=" marks the location as prohibited, and a row and column name such as CLB_R1C1 sets
// rcform.
TEST_F(HiergRead, LocIsParsedAsABlockLocation) {
  Read r = readbody(
      "HIERG, 3, ADDER8, U5, add8.qel, 0, LOC=CLB_R1C1\n"
      "HIERG, 4, ADDER8, U6, add8.qel, 0, LOC<>AA\n"
      "HIERG, 5, ADDER8, U7, add8.qel, 0, LOC=AA, LOC=BC\n");
  EXPECT_EQ(r.out, "");
  hierg* h = r.net->hiergs;
  ASSERT_NE(h->loc, nullptr);
  EXPECT_STREQ(h->loc->text, "LOC=CLB_R1C1");
  ASSERT_NE(h->loc->locs, nullptr);
  EXPECT_EQ(h->loc->locs->rcform, 1u);
  EXPECT_EQ(h->loc->locs->next, nullptr);

  h = h->next;
  EXPECT_STREQ(h->loc->text, "LOC<>AA");
  EXPECT_EQ(h->loc->locs->prohibit, 1u);

  h = h->next;  // a second LOC replaces the first, without a warning
  EXPECT_STREQ(h->loc->text, "LOC=BC");
  EXPECT_STREQ(h->loc->locs->row, "B");
}

// A bad location costs a warning, not an error, and loc stays null, so code that walks the records
// must expect a record without one. This warning names the HIERG but no line.
TEST_F(HiergRead, BadLocDropsTheLocationButKeepsTheRecord) {
  Read r = readbody("HIERG, 3, ADDER8, U5, add8.qel, 0, LOC=**\n");
  EXPECT_EQ(r.out,
            "WARNING 31: Invalid LOC parameter 'LOC=**'\n\ton HIERG 'U5'.\n"
            "\tWildcard character '*' for both row and column values\n"
            "\tdefines whole ZEB. LOCATION must be more specific.\n");
  ASSERT_NE(r.net->hiergs, nullptr);
  EXPECT_EQ(r.net->hiergs->loc, nullptr);
}

// The parameter is 4 + 3 + 1500 = 1507 characters long, and its first 1023 are kept: "LOC=AA;" and
// 1016 times B. The record and its location survive the cut.
TEST_F(HiergRead, LongLocTextIsCut) {
  std::string value = "AA;" + std::string(1500, 'B');
  Read r = readbody("HIERG, 3, T, U5, f, 0, LOC=" + value + "\n");
  ASSERT_NE(r.net->hiergs, nullptr);
  ASSERT_NE(r.net->hiergs->loc, nullptr);
  EXPECT_EQ(std::string(r.net->hiergs->loc->text), ("LOC=" + value).substr(0, 1023));
}

// Each bad parameter costs one warning and the scan goes on, so the valid LOC at the end still
// takes effect. LOC without an operator has its own warning, 29; "=7" counts as an unknown
// parameter with an empty name.
TEST_F(HiergRead, OtherParameters) {
  Read r = readbody("HIERG, 3, ADDER8, U5, add8.qel, 0, LOC, X=1, =7, LOC=AB\n");
  EXPECT_EQ(r.out,
            "WARNING 29 at line 2: LOC parameter will be ignored on HIERG 'U5', type 'ADDER8'.\n"
            "WARNING 32 at line 2: Unknown HIERG record parameter 'X' ignored.\n"
            "WARNING 32 at line 2: Unknown HIERG record parameter '' ignored.\n");
  EXPECT_EQ(warncnt(), 3);
  ASSERT_NE(r.net->hiergs, nullptr);
  EXPECT_STREQ(r.net->hiergs->loc->text, "LOC=AB");
}

}  // namespace
}  // namespace torvask
