// Conflicts, duplicates and copies of IO location entries.
#include <ostream>
#include <string>

#include "common/testutil.h"
#include "location/locs.h"
#include "location/locutil.h"
#include "netlist/netlist.h"
#include "netlist/prims.h"

namespace torvask {
namespace {

using test::RunTest;

// Entries parsed from a LOC text, e.g. "LOC<>T;LOC=TL".
loc* io(const char* text) {
  zebloc* z = mkzebloc();
  z->text = stralloc(text);
  loc* l = getioloc("S", "SIG", z);
  EXPECT_NE(l, nullptr) << text;
  return l;
}

// An entry of no IO class (a whole-row block entry).
loc* other(int prohibit) {
  loc* e = mkloc();
  e->row = stralloc("A");
  e->col = stralloc("*");
  e->form = LF_ROW;
  e->prohibit = prohibit;
  return e;
}

const char* const kBlock = "Conflicting locations - assigning and prohibiting same block.";
const char* const kSide = "Conflicting locations - assigning and prohibiting same side.";
const char* const kPadSide = "Can't assign a block and prohibit a side for same symbol.";
const char* const kHalfPad = "Can't assign a block and prohibit a side for same symbol or signal.";
const char* const kSpecified = "Unknown IO location specified.";
const char* const kSpecification = "Unknown IO location specification.";

struct ConflictCase {
  const char* a;       // the entry checked
  const char* list;    // entries already on the signal
  const char* reason;  // null: no conflict
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.a << " against " << c.list; }

class IoConflict : public RunTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(IoConflict, Table) {
  const ConflictCase& c = GetParam();
  char reason[1024] = "untouched";
  int r = ioloc_conflict(io(c.a), io(c.list), reason);
  if (c.reason) {
    EXPECT_EQ(r, 1) << c.a << " vs " << c.list;
    EXPECT_STREQ(reason, c.reason) << c.a << " vs " << c.list;
  } else {
    EXPECT_EQ(r, 0) << c.a << " vs " << c.list << ": " << reason;
    EXPECT_STREQ(reason, "untouched");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IoConflict,
    ::testing::Values(
        // pad against pad
        ConflictCase{"LOC<>P12", "LOC=P12", kBlock}, ConflictCase{"LOC<>P12", "LOC=p12", kBlock},
        ConflictCase{"LOC=P12", "LOC<>P12", kBlock}, ConflictCase{"LOC=P12", "LOC=P12", nullptr},
        ConflictCase{"LOC<>P12", "LOC=P13", nullptr},
        ConflictCase{"LOC<>P12", "LOC=P13;LOC=P12", kBlock},
        // pad against side or half side
        ConflictCase{"LOC=P12", "LOC<>T", kPadSide}, ConflictCase{"LOC=P12", "LOC<>TL", kPadSide},
        ConflictCase{"LOC=P12", "LOC=T", nullptr}, ConflictCase{"LOC<>P12", "LOC<>T", nullptr},
        // side against pad
        ConflictCase{"LOC<>T", "LOC=P12", kPadSide}, ConflictCase{"LOC=T", "LOC=P12", nullptr},
        // side against side
        ConflictCase{"LOC=T", "LOC<>T", kSide}, ConflictCase{"LOC=t", "LOC<>T", kSide},
        ConflictCase{"LOC=T", "LOC<>B", nullptr}, ConflictCase{"LOC=T", "LOC=T", nullptr},
        // side against half side
        ConflictCase{"LOC<>T", "LOC=TL", kSide}, ConflictCase{"LOC<>T", "LOC=BL", nullptr},
        ConflictCase{"LOC<>T", "LOC<>TL", nullptr}, ConflictCase{"LOC=T", "LOC<>TL;LOC<>TR", kSide},
        ConflictCase{"LOC=T", "LOC<>TR;LOC<>TL", kSide}, ConflictCase{"LOC=T", "LOC<>TL", nullptr},
        ConflictCase{"LOC=T", "LOC<>TL;LOC<>TL", nullptr},
        ConflictCase{"LOC=T", "LOC<>TL;LOC=TR", nullptr},
        ConflictCase{"LOC=T", "LOC<>TL;LOC<>BR", nullptr},
        ConflictCase{"LOC=t", "LOC<>TL;LOC<>TR", nullptr},
        // half side against pad
        ConflictCase{"LOC<>TL", "LOC=P12", kHalfPad}, ConflictCase{"LOC=TL", "LOC=P12", nullptr},
        // half side against side
        ConflictCase{"LOC=TL", "LOC<>T", kSide}, ConflictCase{"LOC<>TL", "LOC=T", nullptr},
        ConflictCase{"LOC=TL", "LOC<>B", nullptr},
        // half side against half side
        ConflictCase{"LOC=TL", "LOC<>TL", kSide}, ConflictCase{"LOC=TL", "LOC<>TR", nullptr},
        ConflictCase{"LOC=tl", "LOC<>TL", kSide},
        // the search goes on past entries that do not fire
        ConflictCase{"LOC=T", "LOC=B;LOC=P1;LOC<>T", kSide}));

TEST_F(IoConflict, UnknownClasses) {
  char reason[1024];
  // An entry of no known class in the list.
  EXPECT_EQ(ioloc_conflict(io("LOC=P12"), other(0), reason), 1);
  EXPECT_STREQ(reason, kSpecified);
  EXPECT_EQ(ioloc_conflict(io("LOC<>T"), other(1), reason), 1);
  EXPECT_STREQ(reason, kSpecified);
  EXPECT_EQ(ioloc_conflict(io("LOC=LB"), other(0), reason), 1);
  EXPECT_STREQ(reason, kSpecification);
  // The checked entry of no known class conflicts with anything.
  EXPECT_EQ(ioloc_conflict(other(0), io("LOC=P12"), reason), 1);
  EXPECT_STREQ(reason, kSpecification);
  // The first entry that fires decides the text.
  loc* list = io("LOC<>T");
  list->next = other(0);
  EXPECT_EQ(ioloc_conflict(io("LOC=P12"), list, reason), 1);
  EXPECT_STREQ(reason, kPadSide);
}

TEST_F(IoConflict, NullEntryOrListNeverConflicts) {
  char reason[1024] = "untouched";
  EXPECT_EQ(ioloc_conflict(nullptr, io("LOC=P12"), reason), 0);
  EXPECT_EQ(ioloc_conflict(other(0), nullptr, reason), 0);
  EXPECT_STREQ(reason, "untouched");
}

using LocCopy = RunTest;

TEST_F(LocCopy, Duplicates) {
  EXPECT_EQ(duplicateloc(io("LOC=P12"), io("LOC=p12")), 1);
  EXPECT_EQ(duplicateloc(io("LOC=P12"), io("LOC<>P12")), 0);
  EXPECT_EQ(duplicateloc(io("LOC=P12"), io("LOC=P13;LOC=P12")), 1);
  EXPECT_EQ(duplicateloc(io("LOC=T"), io("LOC=TL")), 0);
  EXPECT_EQ(duplicateloc(io("LOC=P12"), nullptr), 0);
  EXPECT_EQ(duplicateloc(nullptr, io("LOC=P12")), 0);
  // Entries without IO text are never duplicates of each other.
  EXPECT_EQ(duplicateloc(other(0), other(0)), 0);
}

TEST_F(LocCopy, CopyIsDeepAndUnlinked) {
  EXPECT_EQ(copyloc(nullptr), nullptr);

  zebloc* z = mkzebloc();
  z->text = stralloc("LOC<>CLB_R1C1.1;CLB_R2C3.2;LOC=AA");
  loc* src = getclbloc("U", "SYM", z, KIND_CLB);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(src->next, nullptr);
  loc* c = copyloc(src);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->form, 4);
  EXPECT_TRUE(c->prohibit);
  EXPECT_TRUE(c->rcform);
  EXPECT_NE(c->row, src->row);
  EXPECT_NE(c->sitetype, src->sitetype);
  EXPECT_STREQ(c->sitetype, "CLB");
  EXPECT_STREQ(c->elem2, "2");
  EXPECT_EQ(c->iotext, nullptr);
  std::string s = getlocstring(c);
  EXPECT_EQ(s, "CLB_R1C1.1;CLB_R2C3.2");

  loc* p = copyloc(io("LOC=TL"));
  EXPECT_STREQ(p->iotext, "TL");
  EXPECT_EQ(p->form, 10);
  EXPECT_FALSE(p->prohibit);
  EXPECT_EQ(p->row, nullptr);
}

}  // namespace
}  // namespace torvask
