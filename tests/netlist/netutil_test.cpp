#include <cctype>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "netlist/netlist.h"
#include "support/aloc.h"
#include "support/workers.h"
#include "support/xstr.h"

namespace torvask {
namespace {

class NetutilTest : public test::RunTest {};

TEST_F(NetutilTest, CreationDefaults) {
  network* out = nullptr;
  network* net = initnetwork(&out);
  EXPECT_EQ(out, net);
  EXPECT_EQ(net->hierid, -1);
  EXPECT_EQ(net->sigs, nullptr);

  sym* s = mksym();
  EXPECT_EQ(s->hierg, -1);
  EXPECT_EQ(s->prim, -1);
  EXPECT_EQ(s->maptype, -1);
  EXPECT_EQ(s->rare().mode, -1);
  const symrare& sr = s->rare();
  for (float f : {sr.freq, sr.period, sr.thi, sr.tlo}) EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(s->next, nullptr);
  EXPECT_FALSE(s->macro);

  sig* g = findsig(net, "A");
  EXPECT_EQ(g->rare().w, -1);
  EXPECT_EQ(g->rare().sc, -1.0f);
  const sigrare& gr = g->rare();
  for (float f : {gr.freq, gr.period, gr.thi, gr.tlo}) EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(g->dir, '?');
  EXPECT_FALSE(g->ext || g->vdd || g->gnd);

  pin* p = mkpin(g, s, const_cast<char*>("I0"), 1);
  EXPECT_EQ(p->dir, '?');
  EXPECT_EQ(p->rare().pulsepol, '?');
  EXPECT_EQ(p->rare().dlymin, 0.0);
  EXPECT_EQ(p->rare().pulsewidth, 0.0f);

  modsym* m = mkmodsym(s);
  EXPECT_EQ(m->sym, s);
  EXPECT_EQ(m->prim, -1);
  EXPECT_EQ(m->mode, -1);
  for (float f : {m->freq, m->period, m->thi, m->tlo}) EXPECT_EQ(f, -1.0f);
  modpin* mp = mkmodpin(m, const_cast<char*>("O"));
  EXPECT_EQ(mp->dir, '?');
  EXPECT_EQ(mp->pulsepol, '?');
  EXPECT_EQ(mksetup(s, nullptr)->edge, '?');
}

TEST_F(NetutilTest, FindsigCreatesOnceIgnoringCase) {
  network* net = initnetwork(nullptr);
  EXPECT_EQ(lookupsig(net, "abc"), nullptr);
  sig* a = findsig(net, "abc");
  EXPECT_EQ(net->sigs, a);
  EXPECT_EQ(a->next, nullptr);
  const char* text = "ABC";
  EXPECT_EQ(findsig(net, text), a);
  EXPECT_STREQ(a->name, "abc");  // the first spelling stays
  EXPECT_EQ(lookupsig(net, "aBc"), a);
  EXPECT_NE(findsig(net, "abc0"), a);
  EXPECT_EQ(lookupsig(net, "ab"), nullptr);
  EXPECT_EQ(lookupsig(net, "a01"), nullptr);  // equal values are not equal names
  // The name is a private copy.
  char buf[] = "tmp";
  sig* t = findsig(net, buf);
  EXPECT_NE(t->name, buf);
  buf[0] = 'x';
  EXPECT_EQ(lookupsig(net, "tmp"), t);
  // Many signals: every one is found again (the index grows).
  for (int i = 0; i < 5000; ++i) findsig(net, ("n" + std::to_string(i)).c_str());
  for (int i = 0; i < 5000; i += 7) {
    sig* s = lookupsig(net, ("N" + std::to_string(i)).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "n" + std::to_string(i));
  }
  EXPECT_EQ(findsig(nullptr, "a"), nullptr);
  EXPECT_EQ(findsig(net, nullptr), nullptr);
  // Signals of one network are not those of another.
  network* other = initnetwork(nullptr);
  EXPECT_EQ(lookupsig(other, "abc"), nullptr);
  EXPECT_NE(findsig(other, "abc"), a);
}

TEST_F(NetutilTest, ABigNetworksSignalsAreFoundUnderAnyCase) {
  // Enough signals for the index to keep the texts of short names: names of
  // every length around the 20 bytes kept, and long names that agree in
  // their first 20 bytes, are each one signal under any letter case.
  network* net = initnetwork(nullptr);
  auto name = [](int i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0: return "Sig" + n;
      case 1: return "p" + std::string(19 - n.size(), '_') + n;          // 20 bytes
      case 2: return "Bus" + std::string(18 - n.size(), '.') + n + "x";  // 22 bytes
      default: return std::string("a_long_shared_prefix_") + n;
    }
  };
  auto swapcase = [](std::string n) {
    for (char& c : n) c = static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
    return n;
  };
  const int count = 120000;
  std::vector<sig*> made;
  for (int i = 0; i < count; ++i) made.push_back(findsig(net, name(i).c_str()));
  for (int i = 0; i < count; ++i) {
    const std::string other = swapcase(name(i));
    ASSERT_EQ(lookupsig(net, other.c_str()), made[i]) << other;
    ASSERT_EQ(findsig(net, other.c_str()), made[i]) << other;
    ASSERT_EQ(made[i]->name, name(i));  // the first spelling stays
  }
  for (const char* absent : {"sig", "Sig120000", "p__________________x", "a_long_shared_prefix_",
                             "a_long_shared_prefix_1x", "BUS"})
    EXPECT_EQ(lookupsig(net, absent), nullptr) << absent;
  std::size_t listed = 0;
  for (const sig* g = net->sigs; g; g = g->next) ++listed;
  EXPECT_EQ(listed, std::size_t(count));
}

TEST_F(NetutilTest, PinsFindOrCreate) {
  network* net = initnetwork(nullptr);
  sig* a = findsig(net, "A");
  sig* b = findsig(net, "B");
  sym* s = mksym();
  char i0[] = "I0", i1[] = "I1", i0u[] = "i0", q[] = "Q";
  pin* p0 = mkpin(a, s, i0, 1);
  pin* p1 = mkpin(b, s, i1, 1);
  EXPECT_EQ(p0->name, i0);  // not copied
  EXPECT_EQ(s->pins, p0);
  EXPECT_EQ(p0->next, p1);
  EXPECT_EQ(p1->next, nullptr);
  // An existing name returns the pin, still on its first signal.
  EXPECT_EQ(mkpin(b, s, i0u, 1), p0);
  EXPECT_EQ(p0->sig, a);
  EXPECT_EQ(p1->sig, b);
  // A pin made for a PULSE record keeps its null signal when met again.
  pin* pq = mkpin(nullptr, s, q, 0);
  EXPECT_EQ(pq->sig, nullptr);
  EXPECT_EQ(mkpin(a, s, q, 1), pq);
  EXPECT_EQ(pq->sig, nullptr);
  EXPECT_EQ(p1->next, pq);
  // Pins of another symbol on the same signal.
  sym* t = mksym();
  char o[] = "O", o2[] = "O2";
  pin* po = mkpin(a, t, o, 1);
  pin* po2 = mkpin(a, t, o2, 0);
  EXPECT_EQ(po->sig, a);
  EXPECT_EQ(po2->sig, a);
  EXPECT_EQ(t->pins, po);
  EXPECT_EQ(po->next, po2);
}

std::vector<std::string> pwr_names(const pwr* p) {
  std::vector<std::string> v;
  for (; p; p = p->next) v.push_back(p->name);
  return v;
}

TEST_F(NetutilTest, LongPinListsStayExactThroughTheirIndex) {
  // Past a few dozen pins lookups go through a name index; the list must stay
  // the same as with the plain search, also when pins are added behind the
  // index's back or another symbol is worked on in between.
  network* net = initnetwork(nullptr);
  sym* a = mksym();
  sym* b = mksym();
  sig* s = findsig(net, "S");
  for (int i = 0; i < 100; ++i) {
    std::string n = "P" + std::to_string(i);
    mkpin(s, a, stralloc(n.c_str()), 1);
    if (i % 10 == 0) mkpin(s, b, stralloc(n.c_str()), 1);
  }
  EXPECT_EQ(findpin(a, "p42"), mkpin(nullptr, a, stralloc("P42"), 0));
  EXPECT_EQ(findpin(a, "P100"), nullptr);
  pin* byhand = alocT<pin>();
  byhand->name = stralloc("EXTRA");
  pin* tail = a->pins;
  while (tail->next) tail = tail->next;
  tail->next = byhand;  // appended without mkpin
  EXPECT_EQ(findpin(a, "extra"), byhand);
  pin* after = mkpin(nullptr, a, stralloc("LAST"), 0);
  EXPECT_EQ(byhand->next, after);
  int count = 0;
  for (pin* p = a->pins; p; p = p->next) ++count;
  EXPECT_EQ(count, 102);
  EXPECT_EQ(findpin(b, "P90")->name, std::string("P90"));
  EXPECT_EQ(findpin(b, "P91"), nullptr);

  modsym* m = mkmodsym(a);
  for (int i = 0; i < 100; ++i) mkmodpin(m, stralloc(("Q" + std::to_string(i)).c_str()));
  modsym* m2 = mkmodsym(a);
  EXPECT_EQ(a->rare().model, m);
  EXPECT_EQ(m->next, m2);
  EXPECT_EQ(findmodpin(m, "q99"), mkmodpin(m, stralloc("Q99")));
  EXPECT_EQ(findmodpin(m2, "Q1"), nullptr);
}

TEST_F(NetutilTest, PowerListsKeepTheirOwnEntries) {
  network* net = initnetwork(nullptr);
  addpwr_vdd(net, "VCC");
  addpwr_vdd(net, "V2");
  addpwr_vdd(net, "vcc");
  addpwr_gnd(net, "GND");
  addpwr_gnd(net, "VCC");  // both polarities: a node in each list
  addpwr_gnd(net, "gnd");
  addpwr_vdd(net, "X");
  EXPECT_EQ(pwr_names(net->vdd), (std::vector<std::string>{"VCC", "V2", "X"}));
  EXPECT_EQ(pwr_names(net->gnd), (std::vector<std::string>{"GND", "VCC"}));
  EXPECT_NE(net->vdd, net->gnd->next);
}

TEST_F(NetutilTest, PowerListsChangedOutsideTheIndexAreTakenOver) {
  network* net = initnetwork(nullptr);
  for (int i = 0; i < 100; ++i) addpwr_vdd(net, ("V" + std::to_string(i)).c_str());
  addpwr_gnd(net, "G");
  addpwr_vdd(net, "v99");  // already listed
  EXPECT_EQ(pwr_names(net->vdd).size(), 100u);
  // A node linked on by hand, and a nameless one, after the index was made.
  pwr* last = net->vdd;
  while (last->next) last = last->next;
  pwr* blank = alocT<pwr>();
  pwr* late = alocT<pwr>();
  late->name = stralloc("Late");
  last->next = blank;
  blank->next = late;
  addpwr_vdd(net, "late");  // already listed: nothing added
  EXPECT_EQ(late->next, nullptr);
  addpwr_vdd(net, "After");  // appended behind the node linked by hand
  ASSERT_NE(late->next, nullptr);
  EXPECT_STREQ(late->next->name, "After");
  // A new head of the list replaces what the index knew.
  pwr* head = alocT<pwr>();
  head->name = stralloc("G");
  net->vdd = head;
  addpwr_vdd(net, "g");
  addpwr_vdd(net, "V5");  // gone from the list with the old head: added again
  EXPECT_EQ(pwr_names(net->vdd), (std::vector<std::string>{"G", "V5"}));
  EXPECT_EQ(net->vdd, head);
  net->vdd = nullptr;
  addpwr_vdd(net, "V7");
  EXPECT_EQ(pwr_names(net->vdd), (std::vector<std::string>{"V7"}));
  EXPECT_EQ(pwr_names(net->gnd), (std::vector<std::string>{"G"}));
}

TEST_F(NetutilTest, SignalsListedByHandAreFoundFirstListedFirst) {
  // A list filled without the index may hold names equal under fstrcmp; the
  // index, made on the first look-up, finds the first of them in list order.
  network* net = initnetwork(nullptr);
  sig** tail = &net->sigs;
  std::vector<sig*> made;
  for (const char* n : {"b", "A", "x", "a", "B"}) {
    sig* s = alocT<sig>();
    s->name = stralloc(n);
    *tail = s;
    tail = &s->next;
    made.push_back(s);
  }
  EXPECT_EQ(lookupsig(net, "a"), made[1]);
  EXPECT_EQ(lookupsig(net, "B"), made[0]);
  EXPECT_EQ(findsig(net, "X"), made[2]);
  EXPECT_EQ(lookupsig(net, "y"), nullptr);
}

TEST_F(NetutilTest, ListOrdersOfTheSmallRecords) {
  network* net = initnetwork(nullptr);
  bus* b1 = mkbus(net);
  bus* b2 = mkbus(net);
  EXPECT_EQ(net->buses, b2);
  EXPECT_EQ(b2->next, b1);
  modext* e1 = mkmodext(net);
  modext* e2 = mkmodext(net);
  EXPECT_EQ(net->modexts, e2);
  EXPECT_EQ(e2->next, e1);

  sym* s = mksym();
  modsym* m1 = mkmodsym(s);
  modsym* m2 = mkmodsym(s);
  EXPECT_EQ(s->rare().model, m1);
  EXPECT_EQ(m1->next, m2);
  char a[] = "A", b[] = "B", a2[] = "a";
  modpin* pa = mkmodpin(m1, a);
  modpin* pb = mkmodpin(m1, b);
  EXPECT_EQ(mkmodpin(m1, a2), pa);
  EXPECT_EQ(m1->pins, pa);
  EXPECT_EQ(pa->next, pb);
  EXPECT_EQ(pa->name, a);

  setup* s1 = mksetup(s, m1);
  setup* s2 = mksetup(s, nullptr);
  EXPECT_EQ(s->rare().setups, s2);
  EXPECT_EQ(s2->next, s1);
  EXPECT_EQ(m1->setups, nullptr);
  setup* s3 = mksetup(nullptr, m1);
  EXPECT_EQ(m1->setups, s3);
  setup* lone = mksetup(nullptr, nullptr);
  EXPECT_EQ(lone->next, nullptr);
  EXPECT_NE(s->rare().setups, lone);

  EXPECT_EQ(stralloc(nullptr), nullptr);
  const char* t = "text";
  char* c = stralloc(t);
  EXPECT_NE(c, t);
  EXPECT_STREQ(c, "text");
  EXPECT_STREQ(stralloc(""), "");
}

// Short pin names are shared, exactly as written: the case of a name is kept
// (the writer prints it), and sharing never changes a text, also once the pool
// has grown or is full.
TEST_F(NetutilTest, PinNamesAreSharedByTextWithoutChangingAny) {
  char* d = pinname("D");
  EXPECT_EQ(pinname("D"), d);
  EXPECT_NE(pinname("d"), d);
  EXPECT_STREQ(pinname("d"), "d");
  EXPECT_EQ(pinname("CLKEN_7"), pinname("CLKEN_7"));  // seven characters: pooled
  char* eight = pinname("CLKEN_78");
  EXPECT_NE(pinname("CLKEN_78"), eight);  // longer: a copy of its own
  EXPECT_STREQ(eight, "CLKEN_78");
  EXPECT_EQ(pinname(nullptr), nullptr);
  EXPECT_STREQ(pinname(""), "");

  // Far more names than the pool holds; every text stays its own, and the
  // early ones stay shared.
  std::vector<std::string> want;
  std::vector<char*> got;
  for (int i = 0; i < 100000; ++i) {
    want.push_back("P" + std::to_string(i));
    got.push_back(pinname(want.back().c_str()));
  }
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], got[i]) << i;
  EXPECT_EQ(pinname("P17"), got[17]);
  EXPECT_EQ(pinname("D"), d);
}

// Rare fields read their "not given" values until the first write, which
// gives the record a side record of its own; side records of many records
// (across the blocks they are kept in) never share or lose a value.
TEST_F(NetutilTest, RareFieldsBelongToTheirOwnRecord) {
  network* net = initnetwork(nullptr);
  std::vector<sym*> syms;
  std::vector<pin*> pins;
  std::vector<sig*> sigs;
  for (int i = 0; i < 3000; ++i) {
    sym* s = mksym();
    sig* g = findsig(net, ("N" + std::to_string(i)).c_str());
    pin* p = mkpin(g, s, pinname("D"), 1);
    if (i % 3 != 1) {
      s->setrare().mode = i;
      p->setrare().dlymin = i;
      g->setrare().w = i;
    }
    syms.push_back(s);
    pins.push_back(p);
    sigs.push_back(g);
  }
  for (int i = 0; i < 3000; ++i) {
    const bool set = i % 3 != 1;
    ASSERT_EQ(syms[i]->hasrare(), set) << i;
    EXPECT_EQ(syms[i]->rare().mode, set ? i : -1) << i;
    EXPECT_EQ(syms[i]->rare().freq, -1.0f) << i;
    EXPECT_EQ(pins[i]->rare().dlymin, set ? i : 0.0) << i;
    EXPECT_EQ(pins[i]->rare().pulsepol, '?') << i;
    EXPECT_EQ(sigs[i]->rare().w, set ? i : -1) << i;
    EXPECT_EQ(sigs[i]->rare().sc, -1.0f) << i;
  }
  // Writing one field keeps the others of the same side record.
  syms[0]->setrare().eqn = stralloc("E");
  EXPECT_EQ(syms[0]->rare().mode, 0);
  EXPECT_STREQ(syms[0]->rare().eqn, "E");
  EXPECT_EQ(syms[3]->rare().eqn, nullptr);
}

}  // namespace
}  // namespace torvask

namespace torvask {
namespace {

// The names of a network's list, from its head.
std::vector<std::string> listed(const network* net) {
  std::vector<std::string> v;
  for (const sig* s = net->sigs; s; s = s->next) v.push_back(s->name);
  return v;
}

// Networks whose list is made when they are settled, some with the same
// arrivals (whose order is replayed), some with names that differ only in
// letter case or in one name: each list is the one the plain walk gives.
TEST_F(NetutilTest, DeferredListsEqualTheWalkAlsoWhenReplayed) {
  std::mt19937 rng(11);
  const char* pieces[] = {"N", "n", "0", "00", "1", "16", "102", "81", "D<", ">", "_", "A"};
  std::vector<std::vector<std::string>> sequences;
  for (int k = 0; k < 6; ++k) {
    std::vector<std::string> names(50 + rng() % 300);
    for (std::string& t : names)
      for (int j = 1 + rng() % 4; j > 0; --j) t += pieces[rng() % std::size(pieces)];
    sequences.push_back(names);
    // The same arrivals again, and once with one name in other letters.
    sequences.push_back(names);
    std::vector<std::string> changed = names;
    std::string& one = changed[rng() % changed.size()];
    for (char& c : one)
      c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                        : std::tolower(c));
    sequences.push_back(changed);
  }
  int turn = 0;
  for (const auto& names : sequences) {
    network* net = initnetwork(nullptr);
    network* ref = initnetwork(nullptr);
    sigs_defer(net);
    for (const std::string& n : names) {
      if (lookupsig(net, n.c_str())) continue;  // a name met before is the same signal
      findsig(net, n.c_str());
      sig* r = alocT<sig>();
      r->name = stralloc(n.c_str());
      sigs_insert_walk(ref, r);
    }
    EXPECT_EQ(net->sigs, nullptr);  // nothing is listed before the network is settled
    // Every third network (one with the same arrivals as the one before) has
    // its order found for it alone, as the top netlist's is: neither replayed
    // from an earlier network nor kept for a later one.
    sigs_settle(net, turn++ % 3 != 1);
    EXPECT_EQ(listed(net), listed(ref));
    // A signal added after settling is placed on arrival in the list made.
    findsig(net, "N16");
    if (!lookupsig(ref, "N16")) {
      sig* r = alocT<sig>();
      r->name = stralloc("N16");
      sigs_insert_walk(ref, r);
    }
    EXPECT_EQ(listed(net), listed(ref));
  }
}

// Signals placed on another thread while the network is read give the list
// the plain walk gives, at every thread count, for a top netlist's network
// and for one whose order is kept and replayed; a reading that fails halfway
// leaves a network that still settles to the walk's list of what arrived,
// and a reading started from a job of the pool reads on its own.
TEST_F(NetutilTest, SignalsPlacedBesideTheReadingGiveTheWalksList) {
  std::mt19937 rng(5);
  const char* pieces[] = {"N", "n", "0", "00", "1", "16", "102", "9", "D<", ">", "/", "A"};
  std::vector<std::string> names(3000);
  for (std::string& t : names)
    for (int j = 1 + rng() % 5; j > 0; --j) t += pieces[rng() % std::size(pieces)];
  network* ref = initnetwork(nullptr);
  network* seen = initnetwork(nullptr);  // the names met so far
  std::vector<std::string> refupto;      // the walk's list after the first half
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == names.size() / 2) refupto = listed(ref);
    if (lookupsig(seen, names[i].c_str())) continue;  // a name met before is the same signal
    findsig(seen, names[i].c_str());
    sig* r = alocT<sig>();
    r->name = stralloc(names[i].c_str());
    sigs_insert_walk(ref, r);
  }
  const std::vector<std::string> want = listed(ref);
  auto fill = [&](network* net, std::size_t upto) {
    for (std::size_t i = 0; i < upto; ++i) findsig(net, names[i].c_str());
  };
  for (const int threads : {1, 2, 4}) {
    setrunthreads(threads);
    for (const bool again : {false, true, true}) {  // the second `true` is replayed
      network* net = initnetwork(nullptr);
      sigs_defer(net);
      sigs_read_placing(net, [&] { fill(net, names.size()); });
      EXPECT_EQ(net->sigs, nullptr);
      sigs_settle(net, again);
      EXPECT_EQ(listed(net), want) << threads << " threads";
    }
    network* broken = initnetwork(nullptr);
    sigs_defer(broken);
    EXPECT_THROW(sigs_read_placing(broken,
                                   [&] {
                                     fill(broken, names.size() / 2);
                                     throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    sigs_settle(broken, false);
    EXPECT_EQ(listed(broken), refupto) << threads << " threads";
    // One job reads (the pool is busy meanwhile), the other does nothing.
    std::vector<std::string> injob;
    parallel_for(2, [&](std::size_t k) {
      if (k != 0) return;
      network* net = initnetwork(nullptr);
      sigs_defer(net);
      sigs_read_placing(net, [&] { fill(net, names.size()); });
      sigs_settle(net, false);
      injob = listed(net);
    });
    EXPECT_EQ(injob, want) << threads << " threads";
  }
}

// Two runs alive at once: the pin names and the orders kept for replaying
// are each run's own, and nothing of a run that ended (its records are
// gone) is used by the run that goes on.
TEST_F(NetutilTest, RunsAliveAtOnceKeepTheirOwnNamesAndOrders) {
  const std::vector<std::string> names = {"B", "a", "N10", "n9", "N1", "D<0>", "c", "N01"};
  // A deferred network of those names, settled so that its order is kept.
  auto settled = [&] {
    network* net = initnetwork(nullptr);
    sigs_defer(net);
    for (const std::string& n : names) findsig(net, n.c_str());
    sigs_settle(net);
    return listed(net);
  };
  network* ref = initnetwork(nullptr);
  for (const std::string& n : names) {
    sig* r = alocT<sig>();
    r->name = stralloc(n.c_str());
    sigs_insert_walk(ref, r);
  }
  const std::vector<std::string> want = listed(ref);

  char* d = pinname("D");
  {
    context other;
    usecontext use(other);
    char* theirs = pinname("D");
    EXPECT_NE(theirs, d);  // a copy in the other run's memory
    EXPECT_STREQ(theirs, "D");
    EXPECT_EQ(pinname("D"), theirs);
    EXPECT_EQ(settled(), want);
    EXPECT_EQ(settled(), want);  // replayed
  }
  EXPECT_EQ(pinname("D"), d);
  EXPECT_STREQ(d, "D");
  EXPECT_EQ(settled(), want);
  EXPECT_EQ(settled(), want);
}

}  // namespace
}  // namespace torvask
