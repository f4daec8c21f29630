// Signal records: SIG, EXT, PWR and BUS.
#include <cstring>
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

// Accepts null and returns an empty vector for it. List order is kept, so the comparisons also
// check that newer parameters come first.
std::vector<std::string> texts(const strnode* list) {
  std::vector<std::string> v;
  for (; list; list = list->next) v.push_back(list->str);
  return v;
}

// The power and ground lists have a node type of their own, hence a separate copy of the walk in
// texts.
std::vector<std::string> names(const pwr* list) {
  std::vector<std::string> v;
  for (; list; list = list->next) v.push_back(list->name);
  return v;
}

// Turns the speed class into a short string so that a failed comparison prints readable text. NONE
// leaves the switch and yields an empty string.
std::string speeds(const sig* s) {
  switch (s->speed) {
    case speedclass::FAST: return "F";
    case speedclass::MEDFAST: return "MF";
    case speedclass::SLOW: return "S";
    case speedclass::MEDSLOW: return "MS";
    case speedclass::NONE: break;
  }
  return "";
}

using SigRead = RunTest;

TEST_F(SigRead, FlagsValuesAndUnnamedParameters) {
  // Flag letters are accepted in both cases, and the second record for "n2" must reach the signal
  // first written as N2.
  Read r = readbody(
      "SIG, CLK, C, W=3, PIN=CK\n"
      "SIG, N1, SC\n"
      "SIG, N2, SC=2.5, x, n, l, s\n"
      "SIG, N3, =p1, ,= p2, =\n"
      "SIG, n2, W=7abc\n");
  EXPECT_EQ(r.out, "");
  sig* clk = r("CLK");
  ASSERT_NE(clk, nullptr);
  EXPECT_EQ(clk->cflag, 1u);
  EXPECT_EQ(clk->rare().w, 3);
  EXPECT_STREQ(clk->rare().sigpin, "CK");
  EXPECT_EQ(r("N1")->scset, 1u);
  // SC without a value still sets the flag; -1 stands for the value that was not given, against
  // 2.5 for N2 below.
  EXPECT_FLOAT_EQ(r("N1")->rare().sc, -1.0f);
  sig* n2 = r("N2");
  EXPECT_EQ(n2->scset, 1u);
  EXPECT_FLOAT_EQ(n2->rare().sc, 2.5f);
  EXPECT_EQ(n2->xflag + n2->nflag + n2->lflag + n2->sflag, 4u);
  EXPECT_EQ(n2->cflag, 0u);
  // "7abc" is read as 7: the number ends at the first character that does not fit, without a
  // warning.
  EXPECT_EQ(n2->rare().w, 7);  // a later record adds to the same signal
  // The blank in "= p2" is trimmed, the bare "=" adds nothing, and the newer parameter comes
  // first.
  EXPECT_EQ(texts(r("N3")->rare().sigparms), (std::vector<std::string>{"p2", "p1"}));
}

TEST_F(SigRead, UnknownParametersAndMissingName) {
  // W and PIN are known names but need a value, so without one they count as unknown. SCX must not
  // be taken for SC merely because it starts the same way.
  Read r = readbody(
      "SIG, CLK, W, PIN, FOO=1, SCX\n"
      "SIG, , X\n"
      "SIG\n");
  EXPECT_EQ(
      r.out,
      "WARNING 30 at line 2: Unknown SIG record parameter 'W' ignored.\n"
      "WARNING 30 at line 2: Unknown SIG record parameter 'PIN' ignored.\n"
      "WARNING 30 at line 2: Unknown SIG record parameter 'FOO' ignored.\n"
      "WARNING 30 at line 2: Unknown SIG record parameter 'SCX' ignored.\n"
      "ERROR 22 at line 3: Invalid SIG record.\n\tMissing signal name. SIG record ignored.\n"
      "ERROR 22 at line 4: Invalid SIG record.\n\tMissing signal name. SIG record ignored.\n");
  // The signal exists because its name was good, and -1 is what a W that was not set reads as.
  EXPECT_EQ(r("CLK")->rare().w, -1);
  EXPECT_EQ(r("CLK")->rare().sigpin, nullptr);
  EXPECT_EQ(r.rc, -1);
}

using ExtRead = RunTest;

TEST_F(ExtRead, PortWithPadLocationAndSpeed) {
  // After name, direction and pad, the remaining fields may stand in any order and are told apart
  // by their text.
  Read r = readbody("EXT, PAD1, i, P12, LOC=P12, FAST, BLKNM=B1, INIT=S, NODELAY, =u1, =u2\n");
  EXPECT_EQ(r.out, "");
  sig* s = r("PAD1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->dir, 'I');
  EXPECT_EQ(s->ext, 1u);
  // The pad field and the LOC parameter both say P12 but are stored separately, and neither fills
  // in the other.
  EXPECT_STREQ(s->rare().extpin, "P12");
  ASSERT_NE(s->rare().loc, nullptr);
  EXPECT_STREQ(s->rare().loc->text, "LOC=P12");
  ASSERT_NE(s->rare().loc->locs, nullptr);
  EXPECT_STREQ(s->rare().loc->locs->iotext, "P12");
  EXPECT_EQ(speeds(s), "F");
  EXPECT_STREQ(s->rare().blknm, "B1");
  EXPECT_STREQ(s->rare().init, "S");
  EXPECT_EQ(s->nodelay, 1u);
  EXPECT_EQ(s->internal, 0u);
  EXPECT_EQ(texts(s->rare().extparms), (std::vector<std::string>{"u2", "u1"}));
}

TEST_F(ExtRead, ThirdFieldIsAlwaysThePadField) {
  Read r = readbody("EXT, PAD1, I, LOC=P12\nEXT, PAD2, O, , LOC<>T\n");
  EXPECT_EQ(r.out, "");
  // Since the third field is taken as the pad whatever it contains, "LOC=P12" becomes a pad name
  // and no location is parsed. The empty third field of PAD2 is what lets its LOC be seen as a
  // parameter.
  EXPECT_STREQ(r("PAD1")->rare().extpin, "LOC=P12");
  EXPECT_EQ(r("PAD1")->rare().loc, nullptr);
  EXPECT_EQ(r("PAD2")->rare().extpin, nullptr);
  ASSERT_NE(r("PAD2")->rare().loc, nullptr);
  EXPECT_STREQ(r("PAD2")->rare().loc->text, "LOC<>T");
  // "<>" in place of "=" marks the location as prohibited.
  EXPECT_EQ(r("PAD2")->rare().loc->locs->prohibit, 1u);
}

TEST_F(ExtRead, BadRecordsAreDroppedButTheSignalExists) {
  // A wrong single letter is quoted in upper case, so 'x' is reported as 'X'. "IN" and an absent
  // field share the other message.
  Read r = readbody(
      "EXT, PAD2, X, P1, FAST\n"
      "EXT, PAD3, x\n"
      "EXT, PAD4\n"
      "EXT, PAD5, IN, P1\n"
      "EXT, , I\n");
  EXPECT_EQ(
      r.out,
      "ERROR 23 at line 2: Invalid EXT record.\n\tInvalid direction 'X'. EXT record ignored.\n"
      "ERROR 23 at line 3: Invalid EXT record.\n\tInvalid direction 'X'. EXT record ignored.\n"
      "ERROR 23 at line 4: Invalid EXT record.\n\tBad or missing direction field. EXT record "
      "ignored.\n"
      "ERROR 23 at line 5: Invalid EXT record.\n\tBad or missing direction field. EXT record "
      "ignored.\n"
      "ERROR 23 at line 6: Invalid EXT record.\n\tMissing signal name. EXT record ignored.\n");
  for (const char* name : {"PAD2", "PAD3", "PAD4", "PAD5"}) {
    sig* s = r(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->ext, 0u) << name;
    // '?' is the direction of a signal that has not been given one. The signal is created before
    // the direction is checked, which is why it can be found here.
    EXPECT_EQ(s->dir, '?') << name;
  }
  // FAST stood on the rejected record and must not have been applied.
  EXPECT_EQ(r("PAD2")->speed, speedclass::NONE);
}

TEST_F(ExtRead, DirectionsAndALaterRecordReplacingDirectionAndPad) {
  Read r = readbody("EXT, A, t, P1\nEXT, B, b\nEXT, C, U\nEXT, A, o\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r("A")->dir, 'O');
  // The second record for A has no pad field, and that clears the earlier P1 instead of leaving it
  // in place.
  EXPECT_EQ(r("A")->rare().extpin, nullptr);
  EXPECT_EQ(r("B")->dir, 'B');
  EXPECT_EQ(r("B")->internal, 0u);
  EXPECT_EQ(r("C")->dir, 'U');
  // Direction U sets the internal flag by itself, without an INTERNAL parameter; direction B does
  // not.
  EXPECT_EQ(r("C")->internal, 1u);
}

TEST_F(ExtRead, OnlyTheFirstLocCounts) {
  // The rule holds within one record and across records. The second warning names the signal
  // 'PAD1', as first written, although its record says "pad1".
  Read r = readbody("EXT, PAD1, I, , LOC=P12, LOC=P13\nEXT, pad1, I, , LOC=P14\n");
  EXPECT_EQ(r.out,
            "WARNING 30 at line 2: Extra LOC parameter 'P13' found on\n\tsignal 'PAD1' will be "
            "ignored.\n"
            "WARNING 30 at line 3: Extra LOC parameter 'P14' found on\n\tsignal 'PAD1' will be "
            "ignored.\n");
  EXPECT_STREQ(r("PAD1")->rare().loc->text, "LOC=P12");
}

TEST_F(ExtRead, FailedLocParseLetsALaterLocStandAsTheFirst) {
  Read r = readbody("EXT, PAD1, I, , LOC=P1;P2, LOC=P3\n");
  // This warning has no line in it, unlike the others here. No "Extra LOC" warning is expected
  // after it, because the failed one does not take the single place for a location.
  EXPECT_EQ(r.out,
            "WARNING 31: Invalid LOC parameter 'LOC=P1;P2'\n\ton SIG 'PAD1'.\n"
            "\tNo area definitions allowed for IO blocks - use side directives.\n");
  ASSERT_NE(r("PAD1")->rare().loc, nullptr);
  EXPECT_STREQ(r("PAD1")->rare().loc->text, "LOC=P3");
}

TEST_F(ExtRead, SpeedFlagsKeepTheLastOne) {
  // The last word wins in both directions, faster after slower and slower after faster. N4 shows
  // the same across two separate records.
  Read r = readbody(
      "EXT, N1, O, , SLOW, FAST\n"
      "EXT, N2, O, , FAST, MEDSLOW\n"
      "EXT, N3, O, , MEDSLOW, MEDFAST, INTERNAL\n"
      "EXT, N4, O, , FAST\nEXT, N4, O, , SLOW\n");
  EXPECT_EQ(speeds(r("N1")), "F");
  EXPECT_EQ(speeds(r("N2")), "MS");
  EXPECT_EQ(speeds(r("N3")), "MF");
  EXPECT_EQ(r("N3")->internal, 1u);
  EXPECT_EQ(speeds(r("N4")), "S");
}

TEST_F(ExtRead, TimingParameters) {
  Read r = readbody(
      "EXT, N3, O, , THI=5ns\n"
      "EXT, N4, I, , FREQ=10MHz, PERIOD=2.5, THI=10ns, TLO=20\n"
      "EXT, N5, I, , TLO=3us\n");
  // An unsupported unit is a warning, not a rejection: the number in front of it is still stored,
  // as the check for 3 on N5 confirms.
  EXPECT_EQ(r.out, "WARNING 30 at line 4: Signal 'N5' has invalid parameter value '3us'.\n");
  EXPECT_FLOAT_EQ(r("N3")->rare().thi, 5.0f);
  EXPECT_EQ(r("N3")->ns, 1u);
  sig* n4 = r("N4");
  EXPECT_FLOAT_EQ(n4->rare().freq, 10.0f);
  EXPECT_FLOAT_EQ(n4->rare().period, 2.5f);
  EXPECT_FLOAT_EQ(n4->rare().thi, 10.0f);
  EXPECT_FLOAT_EQ(n4->rare().tlo, 20.0f);
  EXPECT_EQ(n4->ns, 0u);  // TLO came last
  EXPECT_FLOAT_EQ(r("N5")->rare().tlo, 3.0f);
}

TEST_F(ExtRead, ParametersWithoutTheirValueAreUnknown) {
  // Names that need a value are reported without one, and "INIT=" counts as having none. The
  // message stops at the "=", so BOGUS=1 is quoted as 'BOGUS'.
  Read r = readbody("EXT, N1, I, , LOC, BLKNM, INIT=, FREQ, PERIOD, THI, TLO, BOGUS=1\n");
  std::string want;
  for (const char* p : {"LOC", "BLKNM", "INIT", "FREQ", "PERIOD", "THI", "TLO", "BOGUS"})
    want +=
        std::string("WARNING 30 at line 2: Unknown EXT record parameter '") + p + "' ignored.\n";
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r("N1")->rare().loc, nullptr);
  EXPECT_FLOAT_EQ(r("N1")->rare().freq, -1.0f);
  // Eight refused parameters do not invalidate the record; the signal is still marked as external.
  EXPECT_EQ(r("N1")->ext, 1u);
}

using PwrRead = RunTest;

TEST_F(PwrRead, PowerAndGroundNets) {
  Read r = readbody("PWR, 1, VCC, , VDD2\nPWR, 0, GND\nPWR, 1, vcc, VDD3\n");
  EXPECT_EQ(r.out, "");
  // Nets stay in order of mention. The empty field after VCC is skipped, where a BUS record would
  // end its list, and "vcc" is recognised as already present.
  EXPECT_EQ(names(r.net->vdd), (std::vector<std::string>{"VCC", "VDD2", "VDD3"}));
  EXPECT_EQ(names(r.net->gnd), std::vector<std::string>{"GND"});
  EXPECT_EQ(r("VCC")->vdd, 1u);
  EXPECT_EQ(r("VDD2")->vdd, 1u);
  EXPECT_EQ(r("GND")->gnd, 1u);
  EXPECT_EQ(r("GND")->vdd, 0u);
}

TEST_F(PwrRead, BadPolarity) {
  Read r = readbody("PWR, 2, X\nPWR\nPWR, 10, Y\nPWR, , Z\n");
  // A single wrong character is quoted, while "10" is treated as a bad or missing field because it
  // has more than one character.
  EXPECT_EQ(r.out,
            "ERROR 26 at line 2: Invalid PWR record.\n\tPolarity is '2'. Must be '0' or '1'. PWR "
            "record ignored.\n"
            "ERROR 26 at line 3: Invalid PWR record.\n\tBad or missing polarity field. PWR record "
            "ignored.\n"
            "ERROR 26 at line 4: Invalid PWR record.\n\tBad or missing polarity field. PWR record "
            "ignored.\n"
            "ERROR 26 at line 5: Invalid PWR record.\n\tBad or missing polarity field. PWR record "
            "ignored.\n");
  // The polarity is checked before the names are used, so a rejected record creates no signals.
  for (const char* name : {"X", "Y", "Z"}) EXPECT_EQ(r(name), nullptr) << name;
}

using BusRead = RunTest;

// Follows the chain that runs through the signals themselves. The limit turns an endless chain
// into a failed comparison instead of a test that hangs.
std::vector<std::string> members(const bus* b) {
  std::vector<std::string> v;
  for (sig* s = b->members; s; s = s->rare().busnext) {
    v.push_back(s->name);
    if (v.size() > 100) break;  // a looping chain
  }
  return v;
}

TEST_F(BusRead, MembersAreComposedNamesNewestFirst) {
  Read r = readbody("BUS, D, 0, 1, 2\nBUS, A, 7\n");
  EXPECT_EQ(r.out, "");
  ASSERT_NE(r.net->buses, nullptr);
  EXPECT_STREQ(r.net->buses->name, "A");  // newest bus first
  bus* d = r.net->buses->next;
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "D");
  EXPECT_EQ(d->count, 3);
  // Member names are put together from the bus name and the field, so "1" on bus D becomes the
  // signal D<1>.
  EXPECT_EQ(members(d), (std::vector<std::string>{"D<2>", "D<1>", "D<0>"}));
  EXPECT_EQ(r("D<1>")->rare().bus, d);
}

TEST_F(BusRead, EmptyFieldEndsTheMemberList) {
  Read r = readbody("BUS, D, 0, , 5\n");
  // Reading stops at the empty field, and the unread " 5" is then reported as ignored input. The
  // bus keeps the one member read before it.
  EXPECT_EQ(r.out, "WARNING 11 at line 2: Input ignored: ' 5'.\n");
  EXPECT_EQ(members(r.net->buses), std::vector<std::string>{"D<0>"});
  EXPECT_EQ(r("D<5>"), nullptr);
}

TEST_F(BusRead, ARepeatedMemberIsAddedOnce) {
  Read r = readbody("BUS, D, 1, a, 1, A, 2\n");
  // "A" matches "a" and "1" matches the earlier "1". The first spelling stays, and the count
  // covers the three distinct members.
  EXPECT_EQ(members(r.net->buses), (std::vector<std::string>{"D<2>", "D<a>", "D<1>"}));
  EXPECT_EQ(r.net->buses->count, 3);
}

TEST_F(BusRead, LongMemberNamesAreCut) {
  // 1020 characters leave room for three more under the limit of 1023, so the cut falls inside the
  // composed part.
  std::string name(1020, 'n');
  Read r = readbody("BUS, " + name + ", 12345\n");
  EXPECT_EQ(r.out, "");
  ASSERT_NE(r.net->buses, nullptr);
  std::string member = r.net->buses->members->name;
  // "<12" is what remains of "<12345>": the name loses its closing bracket as well as the last
  // digits.
  EXPECT_EQ(member, name + "<12");
  EXPECT_EQ(member.size(), 1023u);
}

TEST_F(BusRead, MissingBusName) {
  Read r = readbody("BUS\nBUS, , 1\n");
  EXPECT_EQ(r.out,
            "ERROR 24 at line 2: Invalid BUS record.\n\tMissing bus name. BUS record ignored.\n"
            "ERROR 24 at line 3: Invalid BUS record.\n\tMissing bus name. BUS record ignored.\n");
  EXPECT_EQ(r.net->buses, nullptr);
}

// The pad, LOC, timing, SIG values and bus links live in a record of their
// own, made only for a signal that is given one of them: flags, a direction
// and power ties never make it.
TEST_F(SigRead, RareFieldsAreKeptAsideOnlyWhenGiven) {
  struct Case {
    const char* body;
    bool aside;
  };
  // The pairs show where the border lies: SC sets a flag but SC=1 carries a value, and "=" is
  // empty but "=u" is not. A pad field makes the record, while an empty one does not.
  const Case cases[] = {
      {"SIG, N, X, C, N, L, S, SC\n", false},
      {"SIG, N, =\n", false},
      {"EXT, N, I,\n", false},
      {"EXT, N, U, , FAST, INTERNAL, NODELAY, =\n", false},
      {"PWR, 1, N\nPWR, 0, N\n", false},
      {"SIG, N, W=3\n", true},
      {"SIG, N, SC=1\n", true},
      {"SIG, N, PIN=A\n", true},
      {"SIG, N, =u\n", true},
      {"EXT, N, I, P1\n", true},
      {"EXT, N, I, , =u\n", true},
      {"EXT, N, I, , BLKNM=B\n", true},
      {"EXT, N, I, , INIT=R\n", true},
      {"EXT, N, I, , FREQ=2\n", true},
      {"EXT, N, I, , THI=2\n", true},
      {"EXT, N, I, , LOC=P1\n", true},
      {"BUS, N, 0\n", true},
  };
  for (const Case& c : cases) {
    Read r = readbody(c.body);
    // Taken from the head of the list and not looked up by name, because the BUS entry creates
    // N<0>, not N. The check on next ensures that it is the one signal made.
    sig* s = r.net->sigs;
    ASSERT_NE(s, nullptr) << c.body;
    EXPECT_EQ(s->next, nullptr) << c.body;
    EXPECT_EQ(s->hasrare(), c.aside) << c.body;
  }
}

}  // namespace
}  // namespace torvask
