// Symbol groups as written: SYM parameters, PIN rules, timing, CFG and MODEL.
#include <gtest/gtest.h>

#include "output/outtest.h"

namespace torvask {
namespace {

using test::render;

// syms() gives the groups of one network, without the networks below it; pinline() gives the line
// of a single pin. `opts` matters to syms() for the HIERG parameter.
class WriteSymTest : public test::OutTest {
 protected:
  std::string syms(network* net) {
    return render([&](outbuf* o) { writesym(o, &opts, net, nullptr, nullptr); });
  }
  std::string pinline(const sym* owner, pin* p) {
    return render([&](outbuf* o) { writepin(o, owner, p, ""); });
  }
};

TEST_F(WriteSymTest, EveryParameterInItsPlace) {
  // The expected line has its own fixed order, independent of the assignments below. A new
  // parameter must be given its place in that line, since the texts are compared whole.
  sym* s = addsym(top, "U1", "CLB");
  s->speed = speedclass::MEDFAST;
  s->internal = s->dbl = s->decode = s->nodelay = 1;
  s->blknm = stralloc("B1");
  loc* a = test::mkentry("A", "B");
  a->next = test::mkentry("C", "D", true);
  s->loc = test::mkzeb("LOC=AB;LOC<>CD", a);
  s->maptype = 3;
  s->init = stralloc("R");
  s->setrare().eqn = stralloc("A*B");
  s->setrare().freq = 10;
  s->setrare().period = 2.5f;
  s->setrare().thi = 25;
  // Values get two decimals: 0.125 lies exactly between 0.12 and 0.13 and comes out as 0.12.
  s->setrare().tlo = 0.125f;
  s->ns = 1;
  // Mode 0 is a value and is written; UnsetValuesWriteNothing shows that an untouched mode is not.
  s->setrare().mode = 0;
  s->setrare().group = stralloc("G");
  s->setrare().size = stralloc("S");
  s->setrare().align = stralloc("AL");
  s->setrare().file = stralloc("f.qel");
  s->setrare().def = stralloc("D");
  test::pushparm(&s->setrare().parms, "first");
  test::pushparm(&s->setrare().parms, "second");
  EXPECT_EQ(syms(top),
            "SYM, U1, CLB, MEDFAST, INTERNAL, DOUBLE, DECODE, NODELAY, "
            "BLKNM=B1, LOC=AB;LOC<>CD, MAP=PLO, INIT=R, EQN=A*B, FREQ=10.00, PERIOD=2.50, "
            "THI=25.00ns, TLO=0.12ns, MODE=0, GROUP=G, SIZE=S, ALIGN=AL, FILE=f.qel, DEF=D,"
            "=second,=first\nEND\n");
}

TEST_F(WriteSymTest, UnsetValuesWriteNothing) {
  sym* s = addsym(top, "U1", "DFF");
  // Touching one rare value brings the others into being in their unset state, and none of them
  // may appear on the line.
  s->setrare().thi = 25;  // without the unit
  // Unlike type 3, which gives MAP=PLO, this one has no text to write.
  s->maptype = 4;
  EXPECT_EQ(syms(top), "SYM, U1, DFF, THI=25.00\nEND\n");
}

TEST_F(WriteSymTest, TypeNamesAndPrefixes) {
  // A primitive is written under its table name, so dff becomes DFF; another symbol keeps its own
  // type, or becomes MACRO when it has none. One leading '/' is dropped if there is a prefix: A/
  // and //U7 give A//U7, while /U6 without a prefix keeps its slash.
  struct Case {
    const char* prefix;
    const char* name;
    const char* type;  // null: no primitive at all
    bool droptype;     // a non-primitive symbol that kept no type of its own
    const char* want;
  } cases[] = {
      {"", "U1", "dff", false, "SYM, U1, DFF\n"},
      {"", "U2", "ADDER8", false, "SYM, U2, ADDER8\n"},
      {"", "U3", "ADDER8", true, "SYM, U3, MACRO\n"},
      {"", "U4", nullptr, false, "SYM, U4, \n"},
      {"A/B/", "/U5", "INV", false, "SYM, A/B/U5, INV\n"},
      {"", "/U6", "INV", false, "SYM, /U6, INV\n"},
      {"A/", "//U7", "INV", false, "SYM, A//U7, INV\n"},
  };
  for (const Case& c : cases) {
    network* net = initnetwork(nullptr);
    net->prefix = test::prefixfor(c.prefix);
    // mksym() makes a symbol without a primitive and without a network, so its name and its place
    // in the list are set by hand.
    sym* s = c.type ? addsym(net, c.name, c.type) : mksym();
    if (!c.type) {
      s->name = stralloc(c.name);
      net->syms = s;
    }
    if (c.droptype) s->setrare().type = nullptr;
    EXPECT_EQ(syms(net), std::string(c.want) + "END\n") << c.name;
  }
}

TEST_F(WriteSymTest, LocOfANonPrimitiveSymbolIsItsText) {
  sym* s = addsym(top, "U1", "ADDER8");
  s->loc = test::mkzeb("LOC=AA;CC", nullptr);
  sym* t = addsym(top, "U2", "OSC4");  // kept as text only: no entries, nothing written
  t->loc = test::mkzeb("LOC=XY", nullptr);
  // Symbols come newest first, so U2 stands before U1. The primitive's LOC depends on its entries,
  // the other symbol's on the text alone.
  EXPECT_EQ(syms(top), "SYM, U2, OSC4\nEND\nSYM, U1, ADDER8, LOC=AA;CC\nEND\n");
}

// One pin and the line it must give. The flags stand in the order in which they are written, after
// the delay field and INV.
struct PinCase {
  const char* type;  // symbol type (null: no primitive)
  char dir;
  double dlymin, dlymax;
  bool inv, g, i, k, p;
  bool ds;     // DS-X=1 and DE-Y without value
  bool parms;  // unnamed parameter =U
  const char* want;
};

TEST_F(WriteSymTest, PinDelayFieldInvAndFlags) {
  // The minimum decides about the delay: 0 with maximum 3 writes none. A maximum that is 0 or
  // equal to the minimum is left out; another one follows a colon with a blank after it, even if
  // smaller, as in 2.00:1.00. With no delay but something to follow, the field stays empty, as in
  // ", , G". INV is dropped on an O or B pin of an inverting primitive such as NAND or XNOR, but
  // kept on its inputs.
  const PinCase cases[] = {
      {"AND", 'O', 0, 0, false, false, false, false, false, false, false, "PIN, Q, O, net\n"},
      {"AND", 'O', 0, 0, false, true, false, false, false, false, false, "PIN, Q, O, net, , G\n"},
      {"AND", 'I', 1.5, 2, false, false, false, false, false, false, false,
       "PIN, Q, I, net, 1.50:2.00 \n"},
      {"AND", 'I', 1.5, 1.5, false, false, false, false, false, false, false,
       "PIN, Q, I, net, 1.50\n"},
      {"AND", 'I', 1.5, 0, false, false, false, false, false, false, false,
       "PIN, Q, I, net, 1.50\n"},
      {"AND", 'I', 0, 3, false, false, false, false, false, false, false, "PIN, Q, I, net\n"},
      {"NAND", 'O', 0, 0, true, false, false, false, false, false, false, "PIN, Q, O, net\n"},
      {"NAND", 'I', 0, 0, true, false, false, false, false, false, false,
       "PIN, Q, I, net, , INV\n"},
      {"XNOR", 'B', 0, 0, true, false, false, false, false, false, false, "PIN, Q, B, net\n"},
      {"AND", 'O', 0, 0, true, false, false, false, false, false, false, "PIN, Q, O, net, , INV\n"},
      {nullptr, 'O', 0, 0, true, false, false, false, false, false, false,
       "PIN, Q, O, net, , INV\n"},
      {"AND", 'I', 2, 1, true, true, true, true, true, false, false,
       "PIN, Q, I, net, 2.00:1.00 , INV, G, I, K, P\n"},
      {"AND", 'I', 0, 0, false, false, false, false, false, true, false,
       "PIN, Q, I, net, , DS-X=1.00, DE-Y\n"},
      {"AND", 'I', 0, 0, false, false, false, false, false, false, true, "PIN, Q, I, net, ,=U\n"},
      {"AND", 'I', 0.004, 0, false, false, false, false, true, true, true,
       "PIN, Q, I, net, 0.00, P, DS-X=1.00, DE-Y,=U\n"},
  };
  for (const PinCase& c : cases) {
    // A new network per case, so that no symbol or signal of an earlier case is found again.
    network* net = initnetwork(nullptr);
    setpart(net, "4005");
    sym* s;
    if (c.type) {
      s = addsym(net, "U", c.type);
    } else {
      s = mksym();
      s->name = stralloc("U");
    }
    pin* p = addpin(s, "Q", c.dir, findsig(net, "net"));
    p->setrare().dlymin = c.dlymin;
    p->setrare().dlymax = c.dlymax;
    p->inv = c.inv;
    p->gflag = c.g;
    p->iflag = c.i;
    p->kflag = c.k;
    p->pflag = c.p;
    if (c.ds) {
      dsparm* y = alocT<dsparm>();
      y->name = stralloc("Y");
      // A negative value means that none was given, so the name is written without "=".
      y->value = -1.0f;
      dsparm* x = alocT<dsparm>();
      x->name = stralloc("X");
      x->value = 1;
      // The flag picks the DS- prefix; y leaves it unset and is written as DE-Y.
      x->ds = 1;
      x->next = y;
      p->setrare().dsparms = x;
    }
    if (c.parms) test::pushparm(&p->setrare().parms, "U");
    EXPECT_EQ(pinline(s, p), c.want) << c.want;
  }
}

TEST_F(WriteSymTest, PinSignalsPulseAndMissingSignal) {
  network* sub = expand(top, "U1", "ADDER8", "add8.qel");
  sym* s = addsym(sub, "G1", "AND");
  sig* upper = findsig(top, "BUSA");
  sig* lower = findsig(sub, "A");
  lower->boundto = upper;
  // The bound pin takes the upper signal's name with this prefix, which is empty, and not U1/.
  upper->prefix = top->prefix;
  sig* own = findsig(sub, "/Q");  // no prefix node: takes the network's, '/' dropped
  sig* marked = findsig(sub, "N1");
  // A signal's own prefix wins over the network's: X/N1, not U1/N1.
  marked->prefix = test::prefixfor("X/");
  addpin(s, "I1", 'I', lower);
  pin* q = addpin(s, "O", 'O', own);
  q->setrare().pulsepol = '+';
  q->setrare().pulsewidth = 2.5f;
  addpin(s, "I2", 'I', marked);
  // With no signal the pin is skipped whole: neither a PIN nor a PULSE line appears, though the
  // pulse is set.
  pin* pulseonly = mkpin(nullptr, s, stralloc("C"), 0);
  pulseonly->setrare().pulsepol = '-';
  pulseonly->setrare().pulsewidth = 1;
  // Pins keep the order in which they were added, unlike symbols, and a PULSE line directly
  // follows its own pin.
  EXPECT_EQ(syms(sub),
            "SYM, U1/G1, AND\n"
            "PIN, I1, I, BUSA\n"
            "PIN, O, O, U1/Q\n"
            "PULSE, O, +, 2.50\n"
            "PIN, I2, I, X/N1\n"
            "END\n");
}

TEST_F(WriteSymTest, SetupAndCfgRecords) {
  sym* s = addsym(top, "U1", "DFF");
  setup* su = mksetup(s, nullptr);
  su->pin = stralloc("D");
  su->clkname = stralloc("C");
  su->edge = '+';
  su->sumin = 1;
  su->sumax = 2.25f;
  su->holdmin = 0;
  su->holdmax = 0.5f;
  // Built by hand and hung behind the first, to fix the list order. Its times are untouched and
  // still written, as 0.00:0.00 for setup and for hold.
  setup* older = alocT<setup>();
  older->pin = stralloc("CE");
  older->clkname = stralloc("C");
  older->edge = '-';
  su->next = older;
  cfg* c2 = alocT<cfg>();
  c2->text = stralloc("Y:B");
  cfg* c1 = alocT<cfg>();
  c1->text = stralloc("X:A");
  c1->next = c2;
  s->setrare().cfgs = c1;
  // On a BITCFG symbol the stored text is the entire line, so no "CFG, " goes in front of it as it
  // does for the DFF.
  sym* b = addsym(top, "B1", "BITCFG");
  cfg* raw = alocT<cfg>();
  raw->text = stralloc("CFG2 Y, 3");
  b->setrare().cfgs = raw;
  EXPECT_EQ(syms(top),
            "SYM, B1, BITCFG\nCFG2 Y, 3\nEND\n"
            "SYM, U1, DFF\n"
            "SETUP, D, C, +, 1.00:2.25, 0.00:0.50\n"
            "SETUP, CE, C, -, 0.00:0.00, 0.00:0.00\n"
            "CFG, X:A\nCFG, Y:B\nEND\n");
}

TEST_F(WriteSymTest, HierarchyIdParameter) {
  // Without stored HIERG records the network's id is used, if above 0, and the symbol's is
  // ignored. With them the symbol's own id counts: 7 is written, 0 writes nothing, and -1 falls
  // back to the network's id with a warning, unless that id is 0 too.
  struct Case {
    bool hierids;
    bool hiergs;  // the network holds HIERG records
    int hierid;
    int symhierg;
    const char* param;
    bool warns;
  } cases[] = {
      {false, false, 3, 4, "", false},          {true, false, 3, 4, ", HIERG = 3", false},
      {true, false, 0, 4, "", false},           {true, false, -1, 4, "", false},
      {true, true, 3, 7, ", HIERG = 7", false}, {true, true, 5, -1, ", HIERG = 5", true},
      {true, true, 0, -1, "", false},           {true, true, 5, 0, "", false},
  };
  for (const Case& c : cases) {
    network* net = initnetwork(nullptr);
    setpart(net, "4005");
    net->prefix = test::prefixfor("U9/");
    net->hierid = c.hierid;
    if (c.hiergs) net->hiergs = alocT<hierg>();
    sym* s = addsym(net, "G1", "INV");
    s->hierg = c.symhierg;
    // Set to pin down the place of the parameter: after the type, before the speed.
    s->speed = speedclass::FAST;
    opts.hierids = c.hierids;
    std::string text;
    // The record goes to the rendered text and the warning to standard output, so each is caught
    // separately and neither can hide in the other.
    std::string out = test::stdout_of([&] { text = syms(net); });
    EXPECT_EQ(text, std::string("SYM, U9/G1, INV") + c.param + ", FAST\nEND\n");
    EXPECT_EQ(out, c.warns ? "Warning 291:\n    No 'HIERG = id' information attached to input "
                             "SYM 'G1',  Cannot determine exact place in hierarchy\n"
                           : "");
  }
}

TEST_F(WriteSymTest, EachSpeedUnderItsName) {
  sym* s = addsym(top, "U", "IOB");
  // The model symbol hangs on the same symbol, so one rendering checks both places where a speed
  // is written.
  modsym* m = mkmodsym(s);
  m->name = stralloc("M");
  m->prim = symtype(top, "IBUF");
  for (const test::speedcase& c : test::speedcases) {
    s->speed = c.speed;
    m->speed = c.speed;
    EXPECT_EQ(syms(top), std::string("SYM, U, IOB") + c.text + "\nMODEL\nSYM, M, IBUF" + c.text +
                             "\nEND\nENDMOD\nEND\n");
  }
}

TEST_F(WriteSymTest, ModelGroup) {
  network* sub = expand(top, "U1", "IO8", "io8.qel");
  sym* s = addsym(sub, "P1", "IOB");
  sig* pad = findsig(sub, "PAD");
  sig* upper = findsig(top, "TOPPAD");
  upper->prefix = top->prefix;
  pad->boundto = upper;
  // Creates the signal that pin B's "/q" must find below; the lookup ignores case, as it also does
  // for "pad" and PAD.
  findsig(sub, "/Q");
  modsym* m1 = mkmodsym(s);
  m1->name = stralloc("/M1");
  m1->prim = symtype(sub, "NAND");
  m1->loc = test::mkzeb("LOC=AB", test::mkentry("A", "B"));
  m1->blknm = stralloc("BK");
  m1->internal = m1->nodelay = 1;
  // From here on the parameters are those of a plain SYM line, but they sit in the model symbol
  // itself, not behind setrare(), and need their own checks.
  m1->speed = speedclass::MEDSLOW;
  m1->init = stralloc("S");
  m1->eqn = stralloc("E");
  m1->freq = 1;
  m1->period = 2;
  m1->thi = 3;
  m1->tlo = 4;
  m1->ns = 1;
  m1->mode = 2;
  m1->group = stralloc("G");
  m1->size = stralloc("Z");
  m1->align = stralloc("L");
  test::pushparm(&m1->parms, "p");
  modpin* o = mkmodpin(m1, stralloc("O"));
  o->dir = 'O';
  o->signame = stralloc("pad");  // found, bound: the upper name
  o->inv = 1;                    // an inverting output: no INV
  modpin* a = mkmodpin(m1, stralloc("A"));
  a->dir = 'I';
  a->signame = stralloc("/nowhere");  // not a signal: written as stored
  dsparm* d = alocT<dsparm>();
  d->name = stralloc("X");
  d->value = 1;
  d->ds = 1;
  a->dsparms = d;
  modpin* b = mkmodpin(m1, stralloc("B"));
  b->dir = 'I';
  b->signame = stralloc("/q");  // found: the signal's own name, '/' dropped
  b->inv = 1;
  // Flags, delay and pulse follow the rules for ordinary pins: 1 and 2 give "1.00:2.00 " with its
  // blank, and PULSE comes right after the pin.
  b->gflag = b->iflag = b->kflag = 1;
  b->dlymin = 1;
  b->dlymax = 2;
  b->pulsepol = '-';
  b->pulsewidth = 3;
  // Passed as the second argument, the model symbol becomes the owner, so the SETUP line falls
  // inside its group, after its pins.
  setup* su = mksetup(nullptr, m1);
  su->pin = stralloc("A");
  su->clkname = stralloc("K");
  su->edge = '+';
  // A model symbol with nothing but a name still gets a full group, with an empty type. Each one
  // closes with its own END, then ENDMOD closes the model and a last END the outer symbol.
  modsym* m2 = mkmodsym(s);
  m2->name = stralloc("M2");
  EXPECT_EQ(syms(sub),
            "SYM, U1/P1, IOB\n"
            "MODEL\n"
            "SYM, U1/M1, NAND, LOC=AB, BLKNM=BK, INTERNAL, MEDSLOW, "
            "NODELAY, INIT=S, EQN=E, FREQ=1.00, PERIOD=2.00, THI=3.00ns, TLO=4.00ns, MODE=2, "
            "GROUP=G, SIZE=Z, ALIGN=L,=p\n"
            "PIN, O, O, TOPPAD\n"
            "PIN, A, I, U1//nowhere, , DS-X=1.00\n"
            "PIN, B, I, U1/Q, 1.00:2.00 , INV, G, I, K\n"
            "PULSE, B, -, 3.00\n"
            "SETUP, A, K, +, 0.00:0.00, 0.00:0.00\n"
            "END\n"
            "SYM, U1/M2, \n"
            "END\n"
            "ENDMOD\n"
            "END\n");
}

}  // namespace
}  // namespace torvask
