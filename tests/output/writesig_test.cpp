// SIG, EXT and PWR records as written, and the signal count.
#include <gtest/gtest.h>

#include "output/outtest.h"

namespace torvask {
namespace {

using test::render;

// Calls the signal and power writers directly on one network, without the walk, so a test sees
// just that network's records.
class WriteSigTest : public test::OutTest {
 protected:
  int count = 0;
  std::string sigs(network* net) {
    return render([&](outbuf* o) { writesig(o, net, &count, nullptr); });
  }
  std::string pwrs(network* net) {
    return render([&](outbuf* o) { writepwr(o, net); });
  }
  // Names listed by PWR records of one polarity, as the reader leaves them.
  void power(network* net, bool vdd, std::initializer_list<const char*> names) {
    // Sets the flag and the list entry together, as both are needed for a name to be written. The
    // list keeps the order of `names`.
    for (const char* n : names) {
      sig* s = findsig(net, n);
      if (vdd) {
        s->vdd = 1;
        addpwr_vdd(net, n);
      } else {
        s->gnd = 1;
        addpwr_gnd(net, n);
      }
    }
  }
};

TEST_F(WriteSigTest, SigRecordsOnlyForSignalsWithSomethingToSay) {
  struct Case {
    void (*set)(sig*);
    const char* want;  // "" when no record is written
  } cases[] = {
      {[](sig*) {}, ""},
      {[](sig* s) { s->xflag = 1; }, "SIG, N, X\n"},
      {[](sig* s) { s->scset = 1; }, "SIG, N, SC\n"},
      {[](sig* s) {
         // scset says that the parameter was given and sc holds its value: the flag alone writes
         // "SC", both write "SC=3.00", and the value alone writes nothing.
         s->scset = 1;
         s->setrare().sc = 3;
       },
       "SIG, N, SC=3.00\n"},
      {[](sig* s) { s->setrare().sc = 3; }, ""},  // a value without the SC parameter
      {[](sig* s) { s->setrare().w = 0; }, "SIG, N, W=0\n"},
      {[](sig* s) { s->setrare().sigpin = stralloc("P"); }, ""},
      {[](sig* s) { test::pushparm(&s->setrare().sigparms, "u"); }, "SIG, N,=u\n"},
      {[](sig* s) {
         s->xflag = s->cflag = s->nflag = s->lflag = s->sflag = s->scset = 1;
         s->setrare().sc = 0.5f;
         s->setrare().w = 12;
         // pushparm() puts the new text in front, so b then a comes out as "=a,=b".
         test::pushparm(&s->setrare().sigparms, "b");
         test::pushparm(&s->setrare().sigparms, "a");
       },
       "SIG, N, X, C, N, L, S, SC=0.50, W=12,=a,=b\n"},
  };
  for (const auto& c : cases) {
    network* net = initnetwork(nullptr);
    net->prefix = test::prefixfor("");
    c.set(findsig(net, "N"));
    count = 0;
    EXPECT_EQ(sigs(net), c.want);
    // The count goes up even where no record is written.
    EXPECT_EQ(count, 1);
  }
}

TEST_F(WriteSigTest, BoundSignalsAreNeitherWrittenNorCounted) {
  network* sub = expand(top, "U1", "ADD", "add.qel");
  sig* up = findsig(top, "A");
  for (const char* n : {"z", "M", "a10", "a2", "/lead"}) findsig(sub, n)->lflag = 1;
  findsig(sub, "M")->boundto = up;
  findsig(sub, "q");  // counted, nothing to write
  // The names here run from the highest down, with digits compared as a number: z, a10, a2, then
  // /lead, whose slash is dropped behind the prefix.
  EXPECT_EQ(sigs(sub), "SIG, U1/z, L\nSIG, U1/a10, L\nSIG, U1/a2, L\nSIG, U1/lead, L\n");
  // Six signals exist and the bound M is left out, which gives 5.
  EXPECT_EQ(count, 5);
}

TEST_F(WriteSigTest, ExtRecords) {
  sig* a = findsig(top, "A");
  a->ext = 1;
  a->dir = 'I';
  a->setrare().loc = test::mkzeb("LOC=P12", test::mkioentry("P12"));
  sig* b = findsig(top, "B");
  b->ext = 1;
  b->dir = 'O';
  // The pin field has a fixed place: A and C have no pin and leave it empty, hence ", , LOC" on A
  // and the trailing blank on C.
  b->setrare().extpin = stralloc("P7");
  loc* t = test::mkioentry("T", true);
  t->next = test::mkioentry("LB");
  b->setrare().loc = test::mkzeb("LOC<>T;LOC=LB", t);
  b->setrare().blknm = stralloc("K");
  b->internal = b->nodelay = 1;
  b->speed = speedclass::SLOW;
  b->xflag = b->cflag = b->sflag = 1;  // SIG flags stay unwritten on an EXT line
  b->setrare().w = 3;
  b->setrare().init = stralloc("R");
  b->setrare().freq = 1;
  b->setrare().period = 2;
  b->setrare().thi = 25;
  b->setrare().tlo = 5;
  // The unit goes on THI and TLO alone; FREQ and PERIOD stay bare.
  b->ns = 1;
  // Signal parameters come before the EXT ones, whatever the order of the pushes.
  test::pushparm(&b->setrare().sigparms, "s");
  test::pushparm(&b->setrare().extparms, "e2");
  test::pushparm(&b->setrare().extparms, "e1");
  sig* c = findsig(top, "C");
  c->ext = 1;
  c->dir = 'B';
  c->setrare().loc = test::mkzeb("LOC=P1", nullptr);  // every entry lost in binding
  EXPECT_EQ(sigs(top),
            "EXT, C, B, \n"
            "EXT, B, O, P7, LOC<>T;LOC=LB, BLKNM=K, INTERNAL, SLOW, "
            "NODELAY, INIT=R, FREQ=1.00, PERIOD=2.00, THI=25.00ns, TLO=5.00ns,=s,=e1,=e2\n"
            "EXT, A, I, , LOC=P12\n");
}

TEST_F(WriteSigTest, EachSpeedUnderItsName) {
  sig* b = findsig(top, "B");
  b->ext = 1;
  b->dir = 'O';
  for (const test::speedcase& c : test::speedcases) {
    b->speed = c.speed;
    // The text brings its own separator; the comma and blank after O belong to the empty pin
    // field.
    EXPECT_EQ(sigs(top), std::string("EXT, B, O, ") + c.text + "\n");
  }
}

// The fifth name closes the line and at once opens the next with "PWR, 1". Five names therefore
// leave a bare second line, while eleven split into 5, 5 and 1.
TEST_F(WriteSigTest, PwrLinesHoldAtMostFiveNames) {
  struct Case {
    std::initializer_list<const char*> names;
    const char* want;
  } cases[] = {
      {{}, ""},
      {{"a"}, "PWR, 1, a\n"},
      {{"a", "b", "c", "d"}, "PWR, 1, a, b, c, d\n"},
      {{"a", "b", "c", "d", "e"}, "PWR, 1, a, b, c, d, e\nPWR, 1\n"},
      {{"a", "b", "c", "d", "e", "f"}, "PWR, 1, a, b, c, d, e\nPWR, 1, f\n"},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
       "PWR, 1, a, b, c, d, e\nPWR, 1, f, g, h, i, j\nPWR, 1, k\n"},
  };
  for (const auto& c : cases) {
    network* net = initnetwork(nullptr);
    net->prefix = test::prefixfor("");
    power(net, true, c.names);
    EXPECT_EQ(pwrs(net), c.want);
  }
}

TEST_F(WriteSigTest, PwrNamesFollowPrefixesBindingAndLostPolarity) {
  network* sub = expand(top, "U1", "ADD", "add.qel");
  sig* vcc = findsig(top, "VCC");
  // Gives VCC the top's prefix, so that U1's list writes it as VCC and not as U1/VCC.
  vcc->prefix = top->prefix;
  power(sub, true, {"v1", "/v2", "x3", "v4", "v5", "v6", "v7"});
  power(sub, false, {"g1", "G2"});
  findsig(sub, "v1")->boundto = vcc;
  // A name that lost its flag does not use up one of the five places: VCC, v2, v4, v5 and v6 fill
  // the first line and v7 moves to the next.
  findsig(sub, "x3")->vdd = 0;  // the other level's ground won
  findsig(sub, "G2")->gnd = 0;
  // A listed name without a signal of that name is written bare.
  pwr* bare = alocT<pwr>();
  bare->name = stralloc("lone");
  // The ground list holds g1 and G2, so this appends a third entry behind them.
  sub->gnd->next->next = bare;
  EXPECT_EQ(pwrs(sub),
            "PWR, 1, VCC, U1/v2, U1/v4, U1/v5, U1/v6\nPWR, 1, U1/v7\n"
            "PWR, 0, U1/g1, lone\n");
  // A list whose every name lost its polarity writes no line at all.
  network* net = initnetwork(nullptr);
  net->prefix = test::prefixfor("");
  power(net, false, {"g"});
  findsig(net, "g")->gnd = 0;
  // The start of a line thus waits for the first name that is kept, unlike the bare line after a
  // fifth name.
  EXPECT_EQ(pwrs(net), "");
}

}  // namespace
}  // namespace torvask
