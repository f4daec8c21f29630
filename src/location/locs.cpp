// Comparisons of IO location entries met on one signal during binding.
#include "location/locs.h"

#include <cstring>

#include "location/locutil.h"
#include "netlist/netlist.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Tests one parsed IO entry against a linked list of others and copies entries between lists.
// ioloc_conflict and duplicateloc walk the list and stop at the first hit, judging by form,
// prohibit flag and iotext. The conflict rules are not symmetric, so swapping entry and list can
// change the answer. During binding, checksigs first removes the lower signal's conflicting
// entries, then mergelocs skips duplicates and appends what copyloc returns.
enum ioclass { PAD, SIDE, HALF, OTHER };

// The range tests rely on the side and half forms being numbered without gaps in locform.
ioclass classof(const loc* e) {
  if (e->form == LF_ONE) return PAD;
  if (e->form >= LF_SIDE_T && e->form <= LF_SIDE_L) return SIDE;
  if (e->form >= LF_HALF_TL && e->form <= LF_HALF_LT) return HALF;
  return OTHER;
}

char firstc(const loc* e) { return e->iotext ? e->iotext[0] : '\0'; }
char secondc(const loc* e) { return (e->iotext && e->iotext[0]) ? e->iotext[1] : '\0'; }

const char* const SAME_BLOCK = "Conflicting locations - assigning and prohibiting same block.";
const char* const SAME_SIDE = "Conflicting locations - assigning and prohibiting same side.";
const char* const BLOCK_SIDE = "Can't assign a block and prohibit a side for same symbol.";
const char* const BLOCK_SIDE_SIG =
    "Can't assign a block and prohibit a side for same symbol or signal.";
const char* const UNKNOWN_SPECIFIED = "Unknown IO location specified.";
const char* const UNKNOWN_SPECIFICATION = "Unknown IO location specification.";

// Both halves of B's side prohibited: a later entry names the other half of
// the same side with B's prohibit flag.
bool otherhalf_follows(const loc* b) {
  // Only entries after b are looked at, so of the pair TL, TR the match is found when b is the
  // first of the two.
  for (const loc* e = b->next; e; e = e->next)
    if (firstc(e) == firstc(b) && secondc(e) != secondc(b) && e->prohibit == b->prohibit)
      return true;
  return false;
}

// The reason text when A conflicts with B, or null.
const char* conflict(const loc* a, const loc* b) {
  ioclass ca = classof(a);
  ioclass cb = classof(b);
  bool differ = a->prohibit != b->prohibit;
  switch (ca) {
    case PAD:
      if (cb == PAD) return (differ && fstrcmp(a->iotext, b->iotext) == 0) ? SAME_BLOCK : nullptr;
      // The side is not compared: an assigned pad conflicts with a prohibited T, L or TL alike.
      if (cb == SIDE || cb == HALF) return (!a->prohibit && b->prohibit) ? BLOCK_SIDE : nullptr;
      return UNKNOWN_SPECIFIED;
    case SIDE:
      if (cb == PAD) return (a->prohibit && !b->prohibit) ? BLOCK_SIDE : nullptr;
      if (cb == SIDE) return (a->form == b->form && differ) ? SAME_SIDE : nullptr;
      if (cb == HALF) {
        if (!differ || firstc(a) != firstc(b)) return nullptr;
        if (a->prohibit) return SAME_SIDE;
        // Assigning T against a prohibited TL still leaves TR, so it conflicts only if TR is
        // prohibited further down the list.
        return otherhalf_follows(b) ? SAME_SIDE : nullptr;
      }
      return UNKNOWN_SPECIFIED;
    case HALF:
      if (cb == PAD) return (a->prohibit && !b->prohibit) ? BLOCK_SIDE_SIG : nullptr;
      if (cb == SIDE)
        return (!a->prohibit && b->prohibit && firstc(a) == firstc(b)) ? SAME_SIDE : nullptr;
      if (cb == HALF) return (a->form == b->form && differ) ? SAME_SIDE : nullptr;
      return UNKNOWN_SPECIFICATION;
    case OTHER: break;
  }
  return UNKNOWN_SPECIFICATION;
}

}  // namespace

int ioloc_conflict(const loc* entry, const loc* list, char* reason) {
  if (!entry || !list) return 0;
  for (const loc* b = list; b; b = b->next) {
    const char* why = conflict(entry, b);
    if (why) {
      // Written only on a conflict; otherwise the caller's buffer keeps its old content.
      if (reason) std::strcpy(reason, why);
      return 1;
    }
  }
  return 0;
}

// Rows and columns are not compared, so this tells only IO entries apart.
int duplicateloc(const loc* entry, const loc* list) {
  if (!entry) return 0;
  for (const loc* b = list; b; b = b->next)
    if (entry->prohibit == b->prohibit && entry->form == b->form &&
        fstrcmp(entry->iotext, b->iotext) == 0)
      return 1;
  return 0;
}

loc* copyloc(const loc* entry) {
  if (!entry) return nullptr;
  loc* c = mkloc();
  c->row = stralloc(entry->row);
  c->col = stralloc(entry->col);
  c->elem = stralloc(entry->elem);
  c->row2 = stralloc(entry->row2);
  c->col2 = stralloc(entry->col2);
  c->elem2 = stralloc(entry->elem2);
  c->iotext = stralloc(entry->iotext);
  c->sitetype = stralloc(entry->sitetype);
  c->form = entry->form;
  c->prohibit = entry->prohibit;
  c->rcform = entry->rcform;
  // A kept link would drag the rest of the source list into the list the copy is appended to.
  c->next = nullptr;
  return c;
}

}  // namespace torvask
