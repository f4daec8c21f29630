/*
 * Checks how binding joins the signals of a design hierarchy: for an instance pin, the matching
 * signal in the lower network is looked up and its boundto is set to the upper signal. The tests
 * build small trees by hand, run dobinding and read the state left on both sides. Properties flow
 * upward to the representative at the top of the chain; on a reported conflict the upper value
 * stays and the lower one is dropped. Locations and parameters must be copied, since one lower
 * signal can serve several nets. The last tests call the two warning printers directly.
 */
#include "merge/binding.h"

#include <cstdio>
#include <functional>
#include <string>

#include "common/testutil.h"
#include "location/locutil.h"
#include "merge/netbuild.h"
#include "netlist/netlist.h"
#include "support/diag.h"

namespace torvask {
namespace {

using test::addloc;
using test::addmacro;
using test::addsigparm;
using test::connect;
using test::expand;
using test::mknet;

class Binding : public test::RunTest {};

// A top network with one instance U1 of a cell; pin `pinname` of U1 is on the
// upper signal `up`, and the cell network holds the lower signal `down`.
struct OnePin {
  network* top;
  network* cell;
  sym* u1;
  sig* up;
  sig* down;
  // The cell network is attached with expand before a lower signal is looked up in it. With the
  // defaults, pin A finds the lower signal A by name; a test that wants a mismatch or an alias
  // passes other names. findsig serves here to create the signals as well as to return them.
  OnePin(const char* pinname = "A", const char* upname = "NET1", const char* downname = "A") {
    top = mknet("top.qel");
    u1 = addmacro(top, "U1");
    cell = expand(top, u1, "cell.qel");
    up = findsig(top, upname);
    connect(u1, pinname, up);
    down = findsig(cell, downname);
  }
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string lines286(const char* rep, const char* upfile, const char* low, const char* lowfile,
                     const char* kind) {
  return std::string("Warning 286:\n") + "    Signal " + rep + " in file " + upfile + "\n" +
         "    and signal " + low + " in file " + lowfile + "\n" + "    have conflicting " + kind +
         ".\n" + "    Properties of signal " + rep + " in file " + upfile + "\n" +
         "    will take precedence.\n";
}

TEST_F(Binding, AliasIsFoundBeforeTheNameAndTheFirstAliasInListOrderWins) {
  OnePin d("A", "NET1", "A");
  sig* y = findsig(d.cell, "Y");
  sig* z = findsig(d.cell, "Z");
  // Three signals compete for pin A: the aliases on Y and Z, and the signal whose own name is A.
  // Only one is bound, and the other two keep a null boundto.
  setsigpin(d.cell, y, stralloc("a"));
  setsigpin(d.cell, z, stralloc("A"));  // Z lists before Y (descending names)
  dobinding(d.top);
  EXPECT_EQ(z->boundto, d.up);
  EXPECT_EQ(y->boundto, nullptr);
  EXPECT_EQ(d.down->boundto, nullptr);
}

TEST_F(Binding, NameMatchIgnoresLetterCase) {
  OnePin d("clk", "NET1", "CLK");
  dobinding(d.top);
  EXPECT_EQ(d.down->boundto, d.up);
}

TEST_F(Binding, MissingLowerSignalGivesWarning285AndPinWithoutSignalIsSkipped) {
  // The cell holds only B, so pin A finds neither an alias nor a name. That is a warning and
  // leaves errcnt() at 0. PULSEONLY has no upper signal and is passed over without a message.
  OnePin d("A", "NET1", "B");
  connect(d.u1, "PULSEONLY", nullptr);
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  EXPECT_EQ(out, "Warning 285:\n    Binding mismatch on pin A in symbol U1, file top.qel\n");
  EXPECT_EQ(d.down->boundto, nullptr);
  EXPECT_EQ(errcnt(), 0);
}

TEST_F(Binding, Warning285WithAHugePinNameStillEndsItsLine) {
  const std::string huge(3000, 'P');
  OnePin d(huge.c_str(), "NET1", "B");
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  ASSERT_GT(out.size(), 100u);
  // A 3000-character pin name cannot fit, so the message is cut inside the name: at most 2047
  // characters follow the heading and indent, yet the file name and the newline survive. Cutting
  // the end instead would run the next message into this line.
  EXPECT_LE(out.size(), std::string("Warning 285:\n    ").size() + 2047);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_NE(out.find(", file top.qel\n"), std::string::npos);
}

TEST_F(Binding, SymbolWithoutSubnetIsSkipped) {
  network* top = mknet("top.qel");
  // U1 is not expanded, so there is no lower network to search, and its connected pin must not
  // draw warning 285.
  sym* u1 = addmacro(top, "U1");
  connect(u1, "A", findsig(top, "N"));
  EXPECT_EQ(test::stdout_of([&] { dobinding(top); }), "");
}

TEST_F(Binding, ThreeLevelsBindToTheTopRepresentativeAndMergeThere) {
  OnePin d("A", "R", "M");
  setsigpin(d.cell, d.down, stralloc("A"));
  sym* u2 = addmacro(d.cell, "U2");
  connect(u2, "P", d.down);
  network* leaf = expand(d.cell, u2, "leaf.qel");
  sig* b = findsig(leaf, "p");
  b->ext = 1;
  b->dir = 'O';
  d.up->sflag = 1;
  dobinding(d.top);
  EXPECT_EQ(d.down->boundto, d.up);
  // The leaf signal is bound to R directly and not to M, the signal one level up. This needs the
  // upper level to be bound first, so that M already points at R when U2 is handled; ext and dir
  // then land on R.
  EXPECT_EQ(b->boundto, d.up);
  EXPECT_TRUE(d.up->ext);
  EXPECT_EQ(d.up->dir, 'O');
  // The binding made inside the cell network clears the S flag.
  EXPECT_FALSE(d.up->sflag);
}

TEST_F(Binding, TopLevelBindingKeepsTheSFlag) {
  OnePin d;
  // Counterpart of the three-level test: a binding made in the top network leaves the flag alone,
  // even though the lower signal has it clear.
  d.up->sflag = 1;
  d.down->sflag = 0;
  dobinding(d.top);
  EXPECT_TRUE(d.up->sflag);
}

TEST_F(Binding, LowerSFlagIsNeverCarriedUp) {
  OnePin d;
  d.down->sflag = 1;
  dobinding(d.top);
  EXPECT_FALSE(d.up->sflag);
}

TEST_F(Binding, DirectionMerge) {
  struct Case {
    char up, low, want;
  } cases[] = {{'?', 'O', 'O'}, {'I', 'O', 'O'}, {'O', 'I', 'O'}, {'B', 'O', 'B'},
               {'?', '?', '?'}, {'I', 'B', 'I'}, {'T', 'O', 'T'}, {'?', 'U', 'U'}};
  for (const Case& c : cases) {
    OnePin d;
    d.up->dir = c.up;
    d.down->dir = c.low;
    dobinding(d.top);
    EXPECT_EQ(d.up->dir, c.want) << c.up << " + " << c.low;
  }
}

TEST_F(Binding, PropertiesCarriedUpAndKeptBelow) {
  OnePin d;
  sig* low = d.down;
  low->ext = 1;
  low->setrare().extpin = stralloc("P7");
  low->setrare().blknm = stralloc("BLK");
  low->lflag = low->xflag = low->internal = 1;
  // w, init and nodelay are set below to prove that they stay there: after binding the upper
  // signal must still show w as -1, a null init and a clear nodelay.
  low->setrare().w = 3;
  low->setrare().init = stralloc("R");
  low->nodelay = 1;
  low->setrare().sigpin = nullptr;
  dobinding(d.top);
  EXPECT_TRUE(d.up->ext);
  EXPECT_STREQ(d.up->rare().extpin, "P7");
  EXPECT_STREQ(d.up->rare().blknm, "BLK");
  EXPECT_TRUE(d.up->lflag && d.up->xflag && d.up->internal);
  // Not carried up.
  EXPECT_EQ(d.up->rare().w, -1);
  EXPECT_EQ(d.up->rare().init, nullptr);
  EXPECT_FALSE(d.up->nodelay);
}

TEST_F(Binding, FlagMergeWithoutConflict) {
  struct Case {
    const char* what;
    std::function<void(sig*, sig*)> set;
    std::function<bool(sig*)> check;
  } cases[] = {
      {"lower vdd", [](sig*, sig* l) { l->vdd = 1; }, [](sig* r) { return r->vdd && !r->gnd; }},
      {"lower gnd", [](sig*, sig* l) { l->gnd = 1; }, [](sig* r) { return r->gnd && !r->vdd; }},
      {"lower fast", [](sig*, sig* l) { l->speed = speedclass::FAST; },
       [](sig* r) { return r->speed == speedclass::FAST; }},
      {"lower slow", [](sig*, sig* l) { l->speed = speedclass::SLOW; },
       [](sig* r) { return r->speed == speedclass::SLOW; }},
      {"lower medfast", [](sig*, sig* l) { l->speed = speedclass::MEDFAST; },
       [](sig* r) { return r->speed == speedclass::MEDFAST; }},
      {"lower medslow", [](sig*, sig* l) { l->speed = speedclass::MEDSLOW; },
       [](sig* r) { return r->speed == speedclass::MEDSLOW; }},
      {"same speed", [](sig* u, sig* l) { u->speed = l->speed = speedclass::SLOW; },
       [](sig* r) { return r->speed == speedclass::SLOW; }},
      {"upper speed only", [](sig* u, sig*) { u->speed = speedclass::MEDFAST; },
       [](sig* r) { return r->speed == speedclass::MEDFAST; }},
      {"lower cflag", [](sig*, sig* l) { l->cflag = 1; }, [](sig* r) { return bool(r->cflag); }},
      {"lower nflag", [](sig*, sig* l) { l->nflag = 1; }, [](sig* r) { return bool(r->nflag); }},
      // Each step sees what the steps before it gave the upper signal.
      {"lower vdd and gnd", [](sig*, sig* l) { l->vdd = l->gnd = 1; },
       [](sig* r) { return r->vdd && !r->gnd; }},
      // The critical flag is decided before the noncritical one arrives.
      {"lower cflag and nflag", [](sig*, sig* l) { l->cflag = l->nflag = 1; },
       [](sig* r) { return r->cflag && r->nflag; }},
  };
  for (const Case& c : cases) {
    // Each case needs a new pair, since binding writes into the signals and would leave flags
    // behind for the next case.
    OnePin d;
    c.set(d.up, d.down);
    std::string out = test::stdout_of([&] { dobinding(d.top); });
    EXPECT_EQ(out, "") << c.what;
    EXPECT_TRUE(c.check(d.up)) << c.what;
  }
}

TEST_F(Binding, ConflictsGiveWarning286AndTheUpperSignalWins) {
  struct Case {
    const char* kind;
    std::function<void(sig*, sig*)> set;
    std::function<bool(sig*, sig*)> check;  // (upper, lower) after binding
  };
  // Two speeds that differ: the upper one stays, the lower one is dropped.
  auto speeds = [](speedclass up, speedclass low) {
    // Both inner lambdas capture by value because they run after speeds has returned, when its
    // parameters up and low are gone. A reference capture would read dead objects.
    return Case{"fast/slow parameters", [=](sig* u, sig* l) { u->speed = up, l->speed = low; },
                [=](sig* u, sig* l) { return u->speed == up && l->speed == speedclass::NONE; }};
  };
  const Case cases[] = {
      {"pin number attributes",
       [](sig* u, sig* l) {
         u->setrare().extpin = stralloc("P12");
         l->setrare().extpin = stralloc("P13");
       },
       [](sig* u, sig* l) { return std::string(u->rare().extpin) == "P12" && !l->rare().extpin; }},
      {"block name attributes",
       [](sig* u, sig* l) {
         u->setrare().blknm = stralloc("B1");
         l->setrare().blknm = stralloc("B2");
       },
       [](sig* u, sig* l) { return std::string(u->rare().blknm) == "B1" && !l->rare().blknm; }},
      {"power records", [](sig* u, sig* l) { u->gnd = 1, l->vdd = 1; },
       [](sig* u, sig* l) { return u->gnd && !u->vdd && !l->vdd; }},
      {"power records", [](sig* u, sig* l) { u->vdd = 1, l->gnd = 1; },
       [](sig* u, sig* l) { return u->vdd && !u->gnd && !l->gnd; }},
      speeds(speedclass::MEDFAST, speedclass::FAST),
      speeds(speedclass::SLOW, speedclass::MEDFAST),
      speeds(speedclass::FAST, speedclass::SLOW),
      speeds(speedclass::MEDFAST, speedclass::MEDSLOW),
      {"critical/noncritical parameters", [](sig* u, sig* l) { u->nflag = 1, l->cflag = 1; },
       [](sig* u, sig* l) { return u->nflag && !u->cflag && !l->cflag; }},
      {"critical/noncritical parameters", [](sig* u, sig* l) { u->cflag = 1, l->nflag = 1; },
       [](sig* u, sig* l) { return u->cflag && !u->nflag && !l->nflag; }},
  };
  for (const Case& c : cases) {
    OnePin d("A", "NET1", "A");
    c.set(d.up, d.down);
    std::string out = test::stdout_of([&] { dobinding(d.top); });
    // The whole output is compared, so a case must draw exactly one warning and no other message.
    EXPECT_EQ(out, lines286("NET1", "top.qel", "A", "cell.qel", c.kind)) << c.kind;
    EXPECT_TRUE(c.check(d.up, d.down)) << c.kind;
  }
}

TEST_F(Binding, EqualPinNumbersInOtherCaseDoNotConflict) {
  OnePin d;
  d.up->setrare().extpin = stralloc("P12");
  d.down->setrare().extpin = stralloc("p12");
  EXPECT_EQ(test::stdout_of([&] { dobinding(d.top); }), "");
  // A conflict would have cleared the lower extpin. That it still reads p12 shows that the two
  // compared as equal without regard to case, and that the lower text is not rewritten in the
  // upper spelling.
  EXPECT_STREQ(d.down->rare().extpin, "p12");
}

TEST_F(Binding, OneLowerSignalCanDrawSeveralWarnings) {
  OnePin d;
  d.up->setrare().extpin = stralloc("P1");
  d.down->setrare().extpin = stralloc("P2");
  d.up->speed = speedclass::FAST;
  d.down->speed = speedclass::SLOW;
  d.up->cflag = 1;
  d.down->nflag = 1;
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  // Pin number, speed and critical flag are checked one by one, and a conflict in one does not end
  // the merge, so a single pair of signals gives three blocks.
  EXPECT_EQ(count(out, "Warning 286:\n"), 3u);
  EXPECT_EQ(count(out, "pin number attributes"), 1u);
  EXPECT_EQ(count(out, "fast/slow parameters"), 1u);
  EXPECT_EQ(count(out, "critical/noncritical parameters"), 1u);
}

TEST_F(Binding, Warning286NamesTheFileOfTheInstantiatingNetwork) {
  // Middle-level binding: the representative lives in the top file, but the
  // file named for it is the one holding the instantiating symbol.
  OnePin d("A", "R", "M");
  setsigpin(d.cell, d.down, stralloc("A"));
  sym* u2 = addmacro(d.cell, "U2");
  connect(u2, "P", d.down);
  network* leaf = expand(d.cell, u2, "leaf.qel");
  sig* b = findsig(leaf, "P");
  // R has P1, M has no pin number and the leaf signal has P2. Binding M therefore raises no
  // conflict, and the only one comes from U2 inside cell.qel.
  d.up->setrare().extpin = stralloc("P1");
  b->setrare().extpin = stralloc("P2");
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  EXPECT_EQ(out, lines286("R", "cell.qel", "P", "leaf.qel", "pin number attributes"));
}

TEST_F(Binding, LocConflictGivesWarning290AndDropsTheLowerEntry) {
  OnePin d("A", "UP", "LOW");
  setsigpin(d.cell, d.down, stralloc("A"));
  addloc(d.up, "T", 6, 0);
  // The last argument is the prohibit mark: the upper signal assigns T and the lower one forbids
  // it, which is the conflict. The lower T entry has to be gone before the rest is appended, or
  // the upper list would both assign and prohibit T.
  addloc(d.down, "T", 6, 1);
  addloc(d.down, "TL", 10, 0);  // T assigned and TL assigned: no conflict
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  EXPECT_EQ(out,
            "Warning 290: Conflicting locations - assigning and prohibiting same side.\n"
            "       Location parameters on the upper-level signal 'UP'\n"
            "       will take precedence over the lower-level signal 'LOW'.\n");
  ASSERT_NE(d.down->rare().loc->locs, nullptr);
  EXPECT_STREQ(d.down->rare().loc->locs->iotext, "TL");
  EXPECT_EQ(d.down->rare().loc->locs->next, nullptr);
  // The surviving entry is appended to the upper list as a copy.
  loc* second = d.up->rare().loc->locs->next;
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->iotext, "TL");
  EXPECT_NE(second, d.down->rare().loc->locs);
  EXPECT_EQ(second->next, nullptr);
}

TEST_F(Binding, EveryConflictingLowerEntryIsReportedAndRemoved) {
  OnePin d;
  addloc(d.up, "P12", 1, 0);
  addloc(d.down, "P12", 1, 1);
  addloc(d.down, "P12", 1, 1);
  std::string out = test::stdout_of([&] { dobinding(d.top); });
  EXPECT_EQ(
      count(out, "Warning 290: Conflicting locations - assigning and prohibiting same block.\n"),
      2u);
  // Both entries conflict and sit next to each other, so the removal must go on to the entry that
  // moves up without skipping it. The record itself stays, with a null locs, and nothing is left
  // to append above.
  EXPECT_EQ(d.down->rare().loc->locs, nullptr);
  EXPECT_EQ(d.up->rare().loc->locs->next, nullptr);
}

TEST_F(Binding, LocMergeSkipsDuplicatesAndAppendsNewEntriesInOrder) {
  OnePin d;
  addloc(d.up, "P12", 1, 0);
  addloc(d.down, "p12", 1, 0);
  addloc(d.down, "P13", 1, 0);
  addloc(d.down, "B", 8, 0);
  EXPECT_EQ(test::stdout_of([&] { dobinding(d.top); }), "");
  std::string got;
  for (loc* e = d.up->rare().loc->locs; e; e = e->next)
    got += std::string(e->prohibit ? "<>" : "=") + e->iotext + ";";
  // p12 equals P12 apart from letter case and is skipped; P13 and B follow the upper entry in the
  // order of the lower list.
  EXPECT_EQ(got, "=P12;=P13;=B;");
}

TEST_F(Binding, UpperWithoutLocTakesACopyOfTheLowerLoc) {
  OnePin d;
  addloc(d.down, "P13", 1, 0);
  d.down->rare().loc->text = stralloc("LOC=P13");
  dobinding(d.top);
  ASSERT_NE(d.up->rare().loc, nullptr);
  // The pointers must differ at both levels, record and entry. With a shared list, dropping an
  // entry from the lower signal later would change the upper one too.
  EXPECT_NE(d.up->rare().loc, d.down->rare().loc);
  EXPECT_STREQ(d.up->rare().loc->text, "LOC=P13");
  ASSERT_NE(d.up->rare().loc->locs, nullptr);
  EXPECT_STREQ(d.up->rare().loc->locs->iotext, "P13");
  EXPECT_NE(d.up->rare().loc->locs, d.down->rare().loc->locs);
}

TEST_F(Binding, UpperWithoutLocCopiesEveryLowerEntryEvenARepeatedOne) {
  // The copy stands for the lower LOC itself: a pad written twice in the lower
  // EXT record is written twice for the upper signal too.
  OnePin d;
  addloc(d.down, "P12", 1, 0);
  addloc(d.down, "P12", 1, 0);
  addloc(d.down, "T", 6, 1);
  d.down->rare().loc->text = stralloc("LOC=P12;P12;LOC<>T");
  dobinding(d.top);
  ASSERT_NE(d.up->rare().loc, nullptr);
  std::string got;
  for (loc* e = d.up->rare().loc->locs; e; e = e->next)
    got += std::string(e->prohibit ? "<>" : "=") + e->iotext + ";";
  // Duplicates are skipped when entries join an upper list that already holds them. Here the list
  // is taken over whole, so P12 appears twice and agrees with the copied text.
  EXPECT_EQ(got, "=P12;=P12;<>T;");
  EXPECT_STREQ(d.up->rare().loc->text, "LOC=P12;P12;LOC<>T");
}

TEST_F(Binding, RebindingALowerSignalLeavesTheFirstNetsLocAlone) {
  // One lower signal found for two pins: pin A by name (net N1 takes its LOC),
  // then pin B by alias (net N2 prohibits that pad, so the conflict check drops
  // the entry from the lower signal). N1 keeps its location.
  network* top = mknet("top.qel");
  sym* u = addmacro(top, "U1");
  network* cell = expand(top, u, "cell.qel");
  sig* n1 = findsig(top, "N1");
  sig* n2 = findsig(top, "N2");
  connect(u, "A", n1);
  connect(u, "B", n2);
  addloc(n2, "P12", 1, 1);
  sig* low = findsig(cell, "A");
  setsigpin(cell, low, stralloc("B"));
  addloc(low, "P12", 1, 0);
  std::string out = test::stdout_of([&] { dobinding(top); });
  EXPECT_EQ(count(out, "Warning 290:"), 1u);
  // The lower record remains but its list is empty. Had N1 shared that list instead of copying it,
  // its P12 would have vanished here too.
  EXPECT_EQ(low->rare().loc->locs, nullptr);
  ASSERT_NE(n1->rare().loc, nullptr);
  ASSERT_NE(n1->rare().loc->locs, nullptr);
  EXPECT_STREQ(n1->rare().loc->locs->iotext, "P12");
}

TEST_F(Binding, UpperWithEmptyLocListTakesCopies) {
  OnePin d;
  // A record without entries lies between no LOC at all and a filled one: the append finds no last
  // entry to hang on, so locs itself must be set.
  d.up->setrare().loc = mkzebloc();
  addloc(d.down, "P13", 1, 0);
  dobinding(d.top);
  ASSERT_NE(d.up->rare().loc->locs, nullptr);
  EXPECT_STREQ(d.up->rare().loc->locs->iotext, "P13");
  EXPECT_NE(d.up->rare().loc->locs, d.down->rare().loc->locs);
}

std::string parmlist(const sig* g) {
  std::string s;
  for (const strnode* n = g->rare().sigparms; n; n = n->next) s += std::string(n->str) + ";";
  return s;
}

// True when the two lists have a node in common.
bool shares(const strnode* a, const strnode* b) {
  // Nodes are compared by address and not by text, so equal strings in separate copies do not
  // count as shared.
  for (; a; a = a->next)
    for (const strnode* n = b; n; n = n->next)
      if (a == n) return true;
  return false;
}

TEST_F(Binding, SigparmsAreAppendedAsCopies) {
  // Two instances whose lower signals both carry parameters, on one net.
  network* top = mknet("top.qel");
  sig* net = findsig(top, "CLK");
  addsigparm(net, "top");
  sig* lows[2];
  for (int i = 0; i < 2; ++i) {
    sym* u = addmacro(top, i == 0 ? "U1" : "U2");
    network* cell = expand(top, u, "cell.qel");
    connect(u, "C", net);
    lows[i] = findsig(cell, "C");
    // addsigparm puts the new string at the head, so adding b1 and then a1 gives the list a1;b1;.
    addsigparm(lows[i], i == 0 ? "b1" : "b2");
    addsigparm(lows[i], i == 0 ? "a1" : "a2");
  }
  dobinding(top);
  // macros is newest first: U2 is bound before U1.
  EXPECT_EQ(parmlist(net), "top;a2;b2;a1;b1;");
  EXPECT_EQ(parmlist(lows[0]), "a1;b1;");
  // Linking the lower nodes instead of copying them would show here: U1's parameters are appended
  // after those of U2, so this list would run on and read a2;b2;a1;b1;.
  EXPECT_EQ(parmlist(lows[1]), "a2;b2;");
  EXPECT_FALSE(shares(net->rare().sigparms, lows[0]->rare().sigparms));
  EXPECT_FALSE(shares(net->rare().sigparms, lows[1]->rare().sigparms));
}

TEST_F(Binding, LowerSignalOnTwoPinsNeverJoinsTwoParameterLists) {
  // One lower signal found for two pins on different nets: each net gets its
  // own copies, and neither list runs into the other.
  network* top = mknet("top.qel");
  sym* u = addmacro(top, "U1");
  network* cell = expand(top, u, "cell.qel");
  sig* n1 = findsig(top, "N1");
  sig* n2 = findsig(top, "N2");
  addsigparm(n1, "x");
  addsigparm(n2, "y");
  connect(u, "A", n1);
  connect(u, "B", n2);
  sig* low = findsig(cell, "A");
  setsigpin(cell, low, stralloc("B"));
  addsigparm(low, "p");
  dobinding(top);
  // low is bound twice, first to N1 through its name and then to N2 through the alias, and boundto
  // keeps the last one. Both nets still receive p.
  EXPECT_EQ(low->boundto, n2);
  EXPECT_EQ(parmlist(n1), "x;p;");
  EXPECT_EQ(parmlist(n2), "y;p;");
  EXPECT_EQ(parmlist(low), "p;");
  EXPECT_FALSE(shares(n1->rare().sigparms, n2->rare().sigparms));
  EXPECT_FALSE(shares(n1->rare().sigparms, low->rare().sigparms));
  EXPECT_FALSE(shares(n2->rare().sigparms, low->rare().sigparms));
}

TEST_F(Binding, Warning286GoesToTheReportFirstUnlessItIsStandardError) {
  OnePin d;
  const std::string block = lines286("NET1", "top.qel", "A", "cell.qel", "power records");

  FILE* rpt = std::tmpfile();
  ASSERT_NE(rpt, nullptr);
  rptfp() = rpt;
  std::string out =
      test::stdout_of([&] { binderr(d.up, "top.qel", d.down, "cell.qel", "power records"); });
  EXPECT_EQ(out, block);
  std::rewind(rpt);
  char buf[1024] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, rpt);
  EXPECT_EQ(std::string(buf, n), block);
  std::fclose(rpt);

  rptfp() = stderr;
  std::string err;
  // The two captures are nested so that one call is watched on both streams. With the report on
  // standard error, the block appears on standard output alone.
  out = test::stdout_of([&] {
    err = test::stderr_of([&] { binderr(d.up, "top.qel", d.down, "cell.qel", "power records"); });
  });
  EXPECT_EQ(out, block);
  EXPECT_EQ(err, "");

  rptfp() = stdout;
  out = test::stdout_of([&] { binderr(d.up, "top.qel", d.down, "cell.qel", "power records"); });
  EXPECT_EQ(out, block + block);
}

TEST_F(Binding, Warning290GoesToStandardOutputFirstThenToTheReport) {
  const std::string block =
      "Warning 290: why\n"
      "       Location parameters on the upper-level signal 'R'\n"
      "       will take precedence over the lower-level signal 'L'.\n";
  rptfp() = stderr;
  std::string err;
  std::string out =
      test::stdout_of([&] { err = test::stderr_of([&] { bindloc_err("R", "L", "why"); }); });
  EXPECT_EQ(out, block);
  EXPECT_EQ(err, "");  // a report on standard error gets no second copy there

  // A report on standard output is not filtered out the way standard error is, so the same block
  // comes twice.
  rptfp() = stdout;
  EXPECT_EQ(test::stdout_of([&] { bindloc_err("R", "L", "why"); }), block + block);
}

}  // namespace
}  // namespace torvask
