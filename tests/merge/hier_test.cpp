/*
 * Checks, on hand-built trees, the passes that follow expansion: movemac shifts symbols from
 * macros to syms, dohier gives networks and bound signals their prefix nodes, and add_hierg_ids
 * numbers the networks. The id tests share the bit map behind idarray(), where a set bit means an
 * id in use; track_old_ids marks the ids of the input there. New symbols go on the front of
 * macros, so a walk meets the last one added first.
 */
#include "merge/hier.h"
#include "merge/binding.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "merge/netbuild.h"
#include "netlist/netlist.h"
#include "support/aloc.h"

namespace torvask {
namespace {

using test::addmacro;
using test::addprim;
using test::expand;
using test::mknet;

class Hier : public test::RunTest {};

std::string names(const sym* s) {
  std::string out;
  for (; s; s = s->next) out += std::string(s->name) + ";";
  return out;
}

// macros starts as M4, D3, M2, D1. D3 is met first and pushed on the front of syms, then D1 goes
// before it, giving D1, D3, P; the symbols left keep their order.
TEST_F(Hier, Mode0MovesSymbolsWithDefToTheFrontOfSymsInReverseOrder) {
  network* n = mknet("top.qel");
  addprim(n, "P");
  addmacro(n, "D1")->setrare().def = stralloc("x");
  addmacro(n, "M2");
  addmacro(n, "D3")->setrare().def = stralloc("y");
  addmacro(n, "M4");
  movemac(n, MOVE_DEFINED);
  EXPECT_EQ(names(n->macros), "M4;M2;");
  EXPECT_EQ(names(n->syms), "D1;D3;P;");
}

TEST_F(Hier, Mode1MovesUnexpandedSymbolsThroughTheWholeTree) {
  network* top = mknet("top.qel");
  addmacro(top, "B");  // stays unexpanded
  sym* a = addmacro(top, "A");
  network* sub = expand(top, a, "a.qel");
  addmacro(sub, "X");
  sym* y = addmacro(sub, "Y");
  expand(sub, y, "y.qel");
  movemac(top, MOVE_UNEXPANDED);
  EXPECT_EQ(names(top->macros), "A;");
  EXPECT_EQ(names(top->syms), "B;");
  EXPECT_EQ(names(sub->macros), "Y;");
  EXPECT_EQ(names(sub->syms), "X;");
}

TEST_F(Hier, PrefixesFollowTheInstancePathAndAreShared) {
  network* top = mknet("top.qel");
  sym* u3 = addmacro(top, "U3");
  sym* u1 = addmacro(top, "U1");  // head of macros
  network* n1 = expand(top, u1, "a.qel");
  network* n3 = expand(top, u3, "b.qel");
  addprim(n1, "U7");
  sig* a = findsig(n1, "A");
  sym* u2 = addmacro(n1, "U2");
  network* n2 = expand(n1, u2, "c.qel");
  sig* deep = findsig(n2, "A");
  sig* t = findsig(top, "T");
  bindsigs(n1, a, n2, deep);
  prefixnode* own = alocT<prefixnode>();
  sig* preset = findsig(n3, "K");
  preset->prefix = own;
  bindsigs(top, t, n3, preset);

  dohier(top);

  ASSERT_NE(top->prefix, nullptr);
  EXPECT_EQ(prefixstr(top->prefix), "");
  EXPECT_EQ(prefixstr(n1->prefix), "U1/");
  EXPECT_EQ(prefixstr(n2->prefix), "U1/U2/");
  EXPECT_EQ(prefixstr(n3->prefix), "U3/");
  // The nodes made for the children, in macros order.
  EXPECT_EQ(top->prefixes, n1->prefix);
  EXPECT_EQ(top->prefixes->next, n3->prefix);
  EXPECT_EQ(top->prefixtail, n3->prefix);
  // The node of n2 hangs on its parent n1, not on the top: a network lists the nodes of its direct
  // children.
  EXPECT_EQ(n1->prefixes, n2->prefix);
  // Only signals tied across levels by binding point to their network's
  // node; every other signal, and every symbol, is written under the prefix
  // of the network being written. A node set before stays.
  EXPECT_EQ(a->prefix, n1->prefix);
  EXPECT_EQ(deep->prefix, n2->prefix);
  EXPECT_EQ(t->prefix, top->prefix);  // a representative
  EXPECT_EQ(preset->prefix, own);
}

TEST_F(Hier, DesignWithoutLowerFilesHasOnlyTheEmptyPrefix) {
  network* top = mknet("top.qel");
  addprim(top, "U1");
  dohier(top);
  EXPECT_EQ(prefixstr(top->prefix), "");
  EXPECT_EQ(top->prefixes, nullptr);
}

// Sets the top-level id the way the driver does, then numbers the tree.
void numbertree(network* top) {
  top->hierid = 0;
  // -1 marks a symbol without an id; those at the top take the top's 0, and an id already given
  // stays.
  for (sym* s = top->syms; s; s = s->next)
    if (s->hierg == -1) s->hierg = 0;
  // Has to run first: it marks the ids of HIERG records throughout the tree, which add_hierg_ids
  // could otherwise hand out a second time.
  track_old_ids(top);
  add_hierg_ids(top);
}

// A parentid of 0 counts as not set: below the top, add_hierg_ids replaces it with the id of the
// network holding the record, and keeps other values.
hierg* addhierg(network* n, int id, int parentid) {
  hierg* h = static_cast<hierg*>(aloc(1, sizeof(hierg)));
  h->id = id;
  h->parentid = parentid;
  h->next = n->hiergs;
  n->hiergs = h;
  return h;
}

struct Tree {
  network* top;
  network* a;
  network* b;
  network* c;
  Tree() {
    top = mknet("top.qel");
    // B is added before A so that A heads macros: numbering then takes A's child C, then A, then
    // B.
    sym* sb = addmacro(top, "B");
    sym* sa = addmacro(top, "A");
    a = expand(top, sa, "a.qel");
    b = expand(top, sb, "b.qel");
    c = expand(a, addmacro(a, "C"), "c.qel");
  }
};

TEST_F(Hier, IdsAreHandedOutDepthFirstChildrenFirst) {
  Tree t;
  numbertree(t.top);
  EXPECT_EQ(t.top->hierid, 0);
  EXPECT_EQ(t.c->hierid, 1);
  EXPECT_EQ(t.a->hierid, 2);
  EXPECT_EQ(t.b->hierid, 3);
  // Bits of ids 1..3 are the second to fourth highest bits of byte 0.
  EXPECT_EQ(idarray()[0], 0x70);
}

TEST_F(Hier, InputHiergIdsAreNeverHandedOutAgain) {
  Tree t;
  addhierg(t.top, 1, 0);
  addhierg(t.c, 3, 0);
  numbertree(t.top);
  EXPECT_EQ(t.c->hierid, 2);
  EXPECT_EQ(t.a->hierid, 4);
  EXPECT_EQ(t.b->hierid, 5);
}

TEST_F(Hier, AssignedIdFillsParentIdsAndSymbolIds) {
  Tree t;
  hierg* toph = addhierg(t.top, 9, 0);
  hierg* own = addhierg(t.b, 10, 0);
  hierg* kept = addhierg(t.b, 11, 4);
  sym* plain = addprim(t.b, "P");
  sym* given = addprim(t.b, "Q");
  given->hierg = 7;
  sym* topsym = addprim(t.top, "T");
  numbertree(t.top);
  ASSERT_EQ(t.b->hierid, 3);
  EXPECT_EQ(own->parentid, 3);
  EXPECT_EQ(kept->parentid, 4);
  EXPECT_EQ(toph->parentid, 0);
  EXPECT_EQ(plain->hierg, 3);
  EXPECT_EQ(given->hierg, 7);
  EXPECT_EQ(topsym->hierg, 0);
}

// Id n is bit 0x80 >> (n % 8) of byte n / 8: 1003 gives byte 125, remainder 3, so 0x10. The 128
// bytes hold ids 0 to 1023; 5000 would fall in byte 625, past the end.
TEST_F(Hier, IdBitLayout) {
  network* n = mknet("x.qel");
  addhierg(n, 200, 0);
  addhierg(n, 1003, 0);
  addhierg(n, 5000, 0);  // out of range: marks nothing
  track_old_ids(n);
  unsigned char want[128] = {};
  want[25] = 0x80;   // id 200
  want[125] = 0x10;  // id 1003
  EXPECT_EQ(std::memcmp(idarray(), want, sizeof want), 0);
}

// In the last case bytes 0 to 2 are 0x7F, 0xFF and 0xA0, and the first clear bit after that of id
// 0 is 0x40 in byte 2, id 17. Id 0 is passed over although its bit is clear.
TEST_F(Hier, LowestFreeIdIsFound) {
  struct Case {
    const char* what;
    std::vector<int> used;
    int want;
  } cases[] = {
      {"empty", {}, 1},
      {"ids 1..7 in use", {1, 2, 3, 4, 5, 6, 7}, 8},
      {"gap in byte 0", {1, 2, 4}, 3},
      {"last of byte 0", {1, 2, 3, 4, 5, 6}, 7},
      {"gap in a later byte", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18}, 17},
  };
  for (const Case& c : cases) {
    // Clears the bits set for the case before, which would otherwise count as used here.
    std::memset(idarray(), 0, sizeof idarray());
    for (int id : c.used) idarray()[id / 8] |= static_cast<unsigned char>(0x80 >> (id % 8));
    network* n = mknet("x.qel");
    assignid(n);
    EXPECT_EQ(n->hierid, c.want) << c.what;
  }
}

TEST_F(Hier, OnlyTheLastIdLeftIsHandedOut) {
  std::memset(idarray(), 0xFF, sizeof idarray());
  // Leaves the bit of id 0 clear too, so the test fails if 0 is handed out. The other clear bit is
  // the last of byte 127: 127 * 8 + 7 = 1023.
  idarray()[0] = 0x7F;
  idarray()[127] = 0xFE;  // id 1023 free
  network* n = mknet("x.qel");
  assignid(n);
  EXPECT_EQ(n->hierid, 1023);
}

TEST_F(Hier, MoreNetworksThanIdsGiveTheCapacityMessage) {
  // Ids 200 and 1003 are the only free ones, and input HIERG records use them.
  std::memset(idarray(), 0xFF, sizeof idarray());
  idarray()[0] = 0x7F;
  idarray()[25] = 0x7F;
  idarray()[125] = 0xEF;
  Tree t;
  addhierg(t.c, 200, 0);
  addhierg(t.a, 1003, 0);
  hierg* h = addhierg(t.b, 5, 0);
  sym* s = addprim(t.b, "P");
  t.top->hierid = 0;
  // Marks 200 and 1003 as used, which leaves nothing for the three networks below the top: one
  // message each, and B's symbol and record stay without an id.
  track_old_ids(t.top);
  std::string out = test::stdout_of([&] { add_hierg_ids(t.top); });
  const std::string line = "ERROR: More than 1024 nets in hierarchy!!!!!! id not set! \n";
  EXPECT_EQ(out, line + line + line);
  EXPECT_EQ(t.b->hierid, -1);
  EXPECT_EQ(h->parentid, 0);
  EXPECT_EQ(s->hierg, -1);
}

// Id 0 belongs to the top, which leaves 1 to 1023 for its 1024 children; the one reached last,
// subs[0], goes without.
TEST_F(Hier, The1024thNetworkGetsNoId) {
  network* top = mknet("top.qel");
  std::vector<network*> subs;
  for (int i = 0; i < 1024; ++i) subs.push_back(expand(top, addmacro(top, "U"), "u.qel"));
  top->hierid = 0;
  std::string out = test::stdout_of([&] { add_hierg_ids(top); });
  EXPECT_EQ(out, "ERROR: More than 1024 nets in hierarchy!!!!!! id not set! \n");
  // macros is newest first: the last made is numbered first.
  EXPECT_EQ(subs[1023]->hierid, 1);
  EXPECT_EQ(subs[1]->hierid, 1023);
  EXPECT_EQ(subs[0]->hierid, -1);
}

}  // namespace
}  // namespace torvask
