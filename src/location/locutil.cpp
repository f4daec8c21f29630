// LOC parameters: building the text, the block and IO parsers, WARNING 31,
// and printing an entry back as text.
#include "location/locutil.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "netlist/netlist.h"
#include "netlist/prims.h"
#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xstr.h"

namespace torvask {

namespace {

// Longest row or column text of a row-column entry.
constexpr int RCMAX = 64;

inline bool isblankc(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Copies text from *p into buf (at most cap-1 kept characters), skipping
// blanks, up to the end or any character of stops. *p stops on that character.
int readtoken(const char** p, const char* stops, char* buf, int cap) {
  // Characters beyond cap-1 are dropped but still consumed, so the cursor reaches the stop
  // character even for an overlong token. Blanks vanish inside a token too: "A B" gives "AB" and
  // returns 2.
  int n = 0;
  const char* s = *p;
  for (; *s && !std::strchr(stops, *s); ++s) {
    if (isblankc(*s)) continue;
    if (n < cap - 1) buf[n++] = *s;
  }
  buf[n] = '\0';
  *p = s;
  return n;
}

// A private copy of the first n characters of text.
char* strnalloc(const char* text, size_t n) {
  // The terminator is added here because text[n] is usually just the next character of a longer
  // item.
  char* p = static_cast<char*>(aloc(1, static_cast<unsigned>(n + 1)));
  std::memcpy(p, text, n);
  p[n] = '\0';
  return p;
}

// A '\0' becomes an empty text, not null, so good_locval rejects a missing row or column letter.
char* onechar(char c) { return strnalloc(&c, c ? 1 : 0); }

// The character at index i of text, or '\0' past its end.
char charat(const char* text, size_t i) {
  // Walking from the start keeps a short text from being read beyond its terminator, which a
  // direct text[i] would not.
  for (size_t k = 0; k < i; ++k)
    if (!text[k]) return '\0';
  return text[i];
}

// Appends at the tail of a list whose last entry is *tail.
void appendloc(loc** head, loc** tail, loc* entry) {
  if (*tail)
    (*tail)->next = entry;
  else
    *head = entry;
  *tail = entry;
}

const char* const DETAIL_RC = "Invalid row and column specification.";
const char* const DETAIL_ALNUM = "Row and column specification must be alphanumeric.";
const char* const DETAIL_ELEM =
    "Specification of which SYM to use in a specific row\n"
    "\tor column, must be a digit (or not specified at all).";
const char* const DETAIL_WHOLE =
    "Wildcard character '*' for both row and column values\n"
    "\tdefines whole ZEB. LOCATION must be more specific.";
const char* const DETAIL_AREAWILD = "Wildcard character '*' not allowed in area specification.";
const char* const DETAIL_ORDER =
    "For an area specification, the first (upper-left) block must have\n"
    "\tlesser row-column values than the second (lower-right) block.";
const char* const DETAIL_IOAREA =
    "No area definitions allowed for IO blocks - use side directives.";

// Reads a row-column text starting at item[start]: characters up to one of
// stops (or the end), at most RCMAX. *end receives the index it stopped at.
char* rcpart(const char* item, size_t start, const char* stops, size_t* end) {
  // A row with no C within RCMAX characters stops on some other character, which readcorner then
  // reports as a bad row-column form.
  size_t i = start;
  while (item[i] && !std::strchr(stops, item[i]) && i - start < static_cast<size_t>(RCMAX)) ++i;
  *end = i;
  return strnalloc(item + start, i - start);
}

// First corner of a block entry from the item in loctoken. Returns the
// detail text of a fault, or null.
const char* readcorner(loc* e, const char* item) {
  // Three spellings arrive here: "_R12C3.1" gives row 12, column 3, element 1; ".AB.1" gives row
  // A, column B, element 1; "AB" gives row A, column B. The leading '_' or '.' is present when
  // locfield split off a site type, since it leaves the separator in the token.
  if (item[0] == '_' && (item[1] == 'R' || item[1] == 'r')) {
    e->rcform = 1;
    size_t end;
    e->row = rcpart(item, 2, "Cc", &end);
    if (item[end] != 'C' && item[end] != 'c') return DETAIL_RC;
    e->col = rcpart(item, end + 1, ".", &end);
    if (item[end] == '.') {
      const char* el = item + end + 1;
      size_t n = 0;
      while (n < 3 && el[n]) ++n;
      e->elem = strnalloc(el, n);
    }
  } else if (item[0] == '.') {
    char r = charat(item, 1);
    char c = charat(item, 2);
    e->row = onechar(r);
    e->col = onechar(c);
    // The '.' at index 3 proves that index 4 is at worst the terminator. With ".AB." the element
    // becomes an empty text, which fails the element check below rather than counting as absent.
    if (charat(item, 3) == '.') e->elem = onechar(item[4]);
  } else {
    e->row = onechar(item[0]);
    e->col = onechar(charat(item, 1));
  }
  // An absent row or column is an empty text by now, so "A" alone fails here.
  if (!good_locval(e->row) || !good_locval(e->col)) return DETAIL_ALNUM;
  if (e->elem && !good_locval(e->elem)) return DETAIL_ELEM;
  return nullptr;
}

// Second corner of an area from a continuation item.
const char* readcorner2(loc* e, const char* item) {
  // A further continuation item overwrites the same second corner, so an element from the earlier
  // one must not survive.
  e->elem2 = nullptr;
  char c3 = charat(item, 3);
  // Index 4 exists only if index 3 is not the terminator.
  char c4 = c3 ? item[4] : '\0';
  // The C is looked for at index 3 or 4, matching a row of one or two characters: "_R5C7" has it
  // at 3, "_R12C7" at 4.
  if (item[0] == '_' && (item[1] == 'R' || item[1] == 'r') &&
      (c3 == 'C' || c3 == 'c' || c4 == 'C' || c4 == 'c')) {
    size_t end;
    e->row2 = rcpart(item, 2, "Cc", &end);
    if (item[end] != 'C' && item[end] != 'c') return DETAIL_RC;
    e->col2 = rcpart(item, end + 1, ".", &end);
    if (item[end] == '.') e->elem2 = onechar(item[end + 1]);
  } else if (item[0] == '.') {
    e->row2 = onechar(charat(item, 1));
    e->col2 = onechar(charat(item, 2));
    if (charat(item, 3) == '.') e->elem2 = onechar(item[4]);
  } else {
    e->row2 = onechar(item[0]);
    e->col2 = onechar(charat(item, 1));
  }
  if (!good_locval(e->row2) || !good_locval(e->col2)) return DETAIL_ALNUM;
  if (e->elem2 && !good_locval(e->elem2)) return DETAIL_ELEM;
  return nullptr;
}

inline bool isstar(const char* t) { return t && t[0] == '*' && t[1] == '\0'; }

// Value of the leading decimal digits, read like atoi but held at the int
// limits: a long row or column number must not wrap around and compare as a
// small one.
int leadingvalue(const char* t) {
  while (*t == ' ' || (*t >= '\t' && *t <= '\r')) ++t;
  bool neg = *t == '-';
  if (*t == '-' || *t == '+') ++t;
  long long v = 0;
  for (; isdigitc(*t); ++t) {
    v = v * 10 + (*t - '0');
    // Testing after each digit keeps v small enough that the next multiplication cannot overflow:
    // 99999999999 stops early and yields INT_MAX.
    if (v > INT_MAX) return neg ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(neg ? -v : v);
}

// Appends text to a LOC text buffer, never past its last byte.
void putloc(char* buf, size_t* n, const char* text) {
  // An absent part, such as a null site type, adds nothing and leaves the text so far intact.
  if (!text) return;
  while (*text && *n < static_cast<size_t>(LOCBUFSIZE - 1)) buf[(*n)++] = *text++;
  buf[*n] = '\0';
}

}  // namespace

zebloc* mkzebloc() { return alocT<zebloc>(); }

// The parsers fill in only the fields an item names and later test the others for null, so a new
// entry must start zeroed.
loc* mkloc() { return alocT<loc>(); }

void setloctext(zebloc* z, int prohibit, const char* value) {
  if (!z) return;
  char buf[LOCBUFSIZE];
  // The cut leaves room for 1019 characters of value after "LOC=" and 1018 after "LOC<>". The
  // operator is kept in the text because the parsers read the prohibit flag back from it.
  int n = std::snprintf(buf, sizeof buf, "LOC%s%s", prohibit ? "<>" : "=", value ? value : "");
  (void)n;
  z->text = stralloc(buf);
}

// Splits one item off a text such as "LOC=CLB_R1C1;CLB_R5C5". An item starting with LOC opens an
// entry (isloc 1); any other is a continuation naming an area's second corner. After an item the
// cursor rests on ';' or the end, and the caller must step over the ';'. The token lives in the
// shared loctoken buffer, so it must be used before the next call.
int locfield(const char** cursor, int* isloc, int* prohibit, char** sitetype) {
  const char* p = *cursor;
  *isloc = 0;
  *prohibit = 0;
  while (isblankc(*p)) ++p;
  // An empty item ends the list, so a trailing ';' as in "LOC=AB;" is accepted.
  if (!*p || *p == ';') {
    *cursor = p;
    return 0;
  }
  char first[LOCBUFSIZE];
  int len = readtoken(&p, ";=<._", first, LOCBUFSIZE);
  *cursor = p;
  if (len == 0) return 0;

  if (sameword(first, "LOC")) {
    *isloc = 1;
    if (*p == '<') {
      ++p;
      // The '>' must follow '<' directly, with no blank between them.
      if (*p != '>') {
        *cursor = p;
        return -1;
      }
      *prohibit = 1;
    }
    // Steps over the '=' or the '>', but not past the end of the text.
    if (*p) ++p;
    char second[LOCBUFSIZE];
    len = readtoken(&p, ";._", second, LOCBUFSIZE);
    *cursor = p;
    if (len == 0) return -1;
    if (!*p || *p == ';') {
      // Without a separator the whole word is the location. The site type is left as the caller
      // had it, so in getclbloc one given by an earlier entry carries over to this one. The added
      // 1 copies the terminator.
      std::memcpy(loctoken(), second, static_cast<size_t>(len) + 1);
      return 1;
    }
    *sitetype = stralloc(second);
    // Reading resumes on the separator itself, so "LOC=CLB_R1C1" leaves "_R1C1" in the token,
    // which is how readcorner recognises the form.
    readtoken(&p, ";", loctoken(), LOCBUFSIZE);
    *cursor = p;
    return 1;
  }

  // A word other than LOC followed by '=' or '<' is refused, for example "FOO=AB".
  if (*p && *p != ';' && *p != '.' && *p != '_') return -1;
  if (!*p || *p == ';') {
    std::memcpy(loctoken(), first, static_cast<size_t>(len) + 1);
    return 1;
  }
  // The continuation's own site word is dropped; an area has just the site type of its first
  // corner.
  readtoken(&p, ";", loctoken(), LOCBUFSIZE);
  *cursor = p;
  return 1;
}

void badzebloc(const char* name, const char* kindword, zebloc* z, const char* detail) {
  const char* text = z ? nz(z->text) : "";
  if (detail)
    say(msgs::W31_LOC_DETAIL, text, nz(kindword), nz(name), detail);
  else
    say(msgs::W31_LOC, text, nz(kindword), nz(name));
}

// An empty text fails, which is how missing corners are caught. A '*' passes here, and the callers
// decide where a wildcard is allowed.
int good_locval(const char* text) {
  if (!text || !*text) return 0;
  for (; *text; ++text)
    if (!isletter(*text) && !isdigitc(*text) && *text != '*') return 0;
  return 1;
}

void trans_locvals(const loc* entry, int* row, int* col, int* row2, int* col2) {
  int* outs[4] = {row, col, row2, col2};
  // Outputs are cleared before the early return, so an entry in letter form gives zeros. A lone
  // '*' gives -1, and a null output pointer is skipped.
  for (int* o : outs)
    if (o) *o = 0;
  if (!entry || !entry->rcform) return;
  const char* texts[4] = {entry->row, entry->col, entry->row2, entry->col2};
  for (int i = 0; i < 4; ++i) {
    if (!texts[i] || !outs[i]) continue;
    *outs[i] = isstar(texts[i]) ? -1 : leadingvalue(texts[i]);
  }
}

// The caller must have set the form to LF_AREA and filled both corners. Returns 1 after reporting
// the fault itself, 0 when the entry may stay.
int badarea(const char* name, const char* kindword, zebloc* z, loc* e) {
  const char* detail = nullptr;
  // Wildcards are ruled out first because their value of -1 would otherwise take part in the order
  // test.
  if (isstar(e->row) || isstar(e->col) || isstar(e->row2) || isstar(e->col2)) {
    detail = DETAIL_AREAWILD;
  } else if (fstrcmp(e->row, e->row2) == 0 && fstrcmp(e->col, e->col2) == 0) {
    // Equal corners, as in "LOC=AB;AB", are a single block and not a fault.
    e->form = LF_ONE;
  } else if (!e->rcform) {
    // Letter corners compare by first character: from AA to CC is in order, while from CA to AC
    // fails because row C comes after row A.
    auto c0 = [](const char* t) { return static_cast<unsigned char>(t ? t[0] : '\0'); };
    if (c0(e->row) > c0(e->row2) || c0(e->col) > c0(e->col2)) detail = DETAIL_ORDER;
  } else {
    // Row-column corners compare as numbers: row 9 to row 10 is in order, though as text "9" sorts
    // after "1".
    int r, c, r2, c2;
    trans_locvals(e, &r, &c, &r2, &c2);
    if (r > r2 || c > c2) detail = DETAIL_ORDER;
  }
  if (detail) {
    badzebloc(name, kindword, z, detail);
    return 1;
  }
  // An area reduced to one block drops its second row and column, so later readers do not take
  // them for a corner.
  if (e->form != LF_AREA) {
    e->row2 = nullptr;
    e->col2 = nullptr;
  }
  return 0;
}

// Builds the list item by item. One bad item discards all entries, and the null result makes the
// mk functions drop the owner's zebloc as well.
loc* getclbloc(const char* name, const char* kindword, zebloc* z, int kind) {
  if (!z || !z->text) return nullptr;
  const char* p = z->text;
  char* sitetype = nullptr;
  loc* head = nullptr;
  loc* last = nullptr;
  for (;;) {
    int isloc, prohibit;
    int r = locfield(&p, &isloc, &prohibit, &sitetype);
    // A continuation needs an entry before it to complete, so a text that starts with one is
    // refused.
    if (r < 0 || (r > 0 && !isloc && !last)) {
      badzebloc(name, kindword, z, nullptr);
      return nullptr;
    }
    if (r == 0) return head;
    const char* detail = nullptr;
    if (isloc) {
      loc* e = mkloc();
      e->sitetype = sitetype;
      detail = readcorner(e, loctoken());
      if (!detail) {
        // "*B" is the whole column B and "A*" the whole row A. Only a text of exactly "*" counts
        // as a wildcard.
        if (isstar(e->row)) {
          if (isstar(e->col))
            detail = DETAIL_WHOLE;
          else
            e->form = LF_COLUMN;
        } else if (isstar(e->col)) {
          // For these kinds "TBUF.AB" means any element of block AB, while "TBUF.AB.1" names one
          // element and becomes LF_ONE.
          e->form = LF_ROW;
        } else if (kindin(kind, {KIND_TBUF, KIND_PULLUP, KIND_WIREDAND}) &&
                   (!e->elem || isstar(e->elem))) {
          e->form = LF_ANYELEM;
        } else {
          e->form = LF_ONE;
        }
      }
      if (!detail) {
        // The entry joins the list only after it passed every check, and becomes the one a
        // following continuation completes.
        e->prohibit = prohibit ? 1 : 0;
        appendloc(&head, &last, e);
      }
    } else {
      detail = readcorner2(last, loctoken());
      if (!detail) {
        // Set before badarea, which changes it back to LF_ONE when both corners are equal.
        last->form = LF_AREA;
        // The fault has already been reported, so no second message is given.
        if (badarea(name, kindword, z, last)) return nullptr;
      }
    }
    if (detail) {
      badzebloc(name, kindword, z, detail);
      return nullptr;
    }
    if (*p != ';') return head;
    ++p;
  }
}

loc* getioloc(const char* name, const char* kindword, zebloc* z) {
  // The order must match locform, since the form is computed from the index: "L" at index 3 gives
  // 6 + 3 = 9, LF_SIDE_L, and "TL" at index 4 gives 10, LF_HALF_TL.
  static const char* const sides[] = {"T",  "R",  "B",  "L",  "TL", "TR",
                                      "RT", "RB", "BR", "BL", "LB", "LT"};
  if (!z || !z->text) return nullptr;
  const char* p = z->text;
  char* sitetype = nullptr;
  loc* head = nullptr;
  loc* tail = nullptr;
  for (;;) {
    int isloc, prohibit;
    int r = locfield(&p, &isloc, &prohibit, &sitetype);
    if (r < 0) {
      badzebloc(name, kindword, z, nullptr);
      return nullptr;
    }
    if (r == 0) return head;
    // Continuation items exist only for areas, which IO entries do not have.
    if (!isloc) {
      badzebloc(name, kindword, z, DETAIL_IOAREA);
      return nullptr;
    }
    loc* e = mkloc();
    e->iotext = stralloc(loctoken());
    // A word that matches no side stays a pad name; it is not checked further here.
    e->form = LF_ONE;
    for (int i = 0; i < 12; ++i)
      if (sameword(loctoken(), sides[i])) {
        e->form = static_cast<int16_t>(LF_SIDE_T + i);  // the sides in form order
        break;
      }
    e->prohibit = prohibit ? 1 : 0;
    appendloc(&head, &tail, e);
    if (*p != ';') return head;
    ++p;
  }
}

// Stores the text in s->loc but only returns the parsed list, so attaching it to s->loc->locs is
// up to the caller.
loc* mksymlocs(sym* s, int prohibit, const char* value) {
  if (!s || !value) return nullptr;
  if (!s->loc) s->loc = mkzebloc();
  setloctext(s->loc, prohibit, value);
  int kind = primkind(s->prim);
  loc* result;
  switch (kind) {
    case KIND_GATE:
    case KIND_FLIPFLOP:
    case KIND_CLB:
    case KIND_TBUF:
    case KIND_PULLUP:
    case KIND_CLBMAP:
    case KIND_MEMORY:
    case KIND_EQN:
    case KIND_BITCFG:
    case KIND_CARRY:
    case KIND_FMAP:
    case KIND_HMAP: result = getclbloc(s->name, "SYM", s->loc, kind); break;
    case KIND_IOREG:
    case KIND_IOBUF:
    case KIND_IOB:
    case KIND_GLOBALBUF: result = getioloc(s->name, "SYM", s->loc); break;
    case KIND_WIREDAND: {
      // The value's characters before its first '_' pick the parser.
      char head[6];
      int n = 0;
      bool toolong = false;
      for (const char* v = value; *v && *v != '_'; ++v) {
        if (isblankc(*v)) continue;
        // A fifth non-blank character already rules out both words and keeps head within its
        // bounds.
        if (n == 4) {
          toolong = true;
          break;
        }
        head[n++] = *v;
      }
      head[n] = '\0';
      // "DEC_R1C1" and "TBUF_R2C3" go to the block parser; "TL" or "PAD12" goes to the IO parser.
      if (!toolong && (sameword(head, "DEC") || sameword(head, "TBUF")))
        result = getclbloc(s->name, "SYM", s->loc, kind);
      else
        result = getioloc(s->name, "SYM", s->loc);
      break;
    }
    // Other kinds, macros among them, keep the unparsed text, which propogate_locs later reads to
    // carry the LOC down.
    default: return nullptr;
  }
  // A text that gave no entries is dropped, so it is not parsed or carried down again.
  if (!result) s->loc = nullptr;
  return result;
}

loc* mksiglocs(sig* s, int prohibit, const char* value) {
  if (!s || !value) return nullptr;
  if (!s->rare().loc) s->setrare().loc = mkzebloc();
  setloctext(s->rare().loc, prohibit, value);
  // A signal that is not ext keeps its text but gets no parsed entries and no syntax message.
  if (!s->ext) return nullptr;
  loc* result = getioloc(s->name, "SIG", s->rare().loc);
  if (!result) s->setrare().loc = nullptr;
  return result;
}

// Works as mksymlocs does, for fewer kinds; the remaining ones keep their text unparsed and return
// null.
loc* mkmodsymlocs(modsym* m, int prohibit, const char* value) {
  if (!m || !value) return nullptr;
  if (!m->loc) m->loc = mkzebloc();
  setloctext(m->loc, prohibit, value);
  int kind = primkind(m->prim);
  loc* result;
  switch (kind) {
    case KIND_GATE:
    case KIND_FLIPFLOP:
    case KIND_MEMORY:
    case KIND_EQN:
    case KIND_BITCFG:
    case KIND_CARRY: result = getclbloc(m->name, "SYM", m->loc, kind); break;
    case KIND_IOREG:
    case KIND_IOBUF: result = getioloc(m->name, "SYM", m->loc); break;
    default: return nullptr;
  }
  if (!result) m->loc = nullptr;
  return result;
}

char* getlocstring(const loc* e) { return getlocstring(e, locstring()); }

char* getlocstring(const loc* e, char* buf) {
  if (!e) return nullptr;
  size_t n = 0;
  buf[0] = '\0';
  // An IO entry prints as its pad or side name alone. The prohibit flag is not shown in either
  // form.
  if (e->iotext) {
    putloc(buf, &n, e->iotext);
    return buf;
  }
  // One corner: "site.rowcol" or "site_R<row>C<col>", then ".elem" when given.
  auto corner = [&](const char* r, const char* c, const char* el) {
    if (e->rcform) {
      putloc(buf, &n, e->sitetype);
      putloc(buf, &n, "_R");
      putloc(buf, &n, r);
      putloc(buf, &n, "C");
    } else {
      if (e->sitetype) {
        putloc(buf, &n, e->sitetype);
        putloc(buf, &n, ".");
      }
      putloc(buf, &n, r);
    }
    putloc(buf, &n, c);
    if (el) {
      putloc(buf, &n, ".");
      putloc(buf, &n, el);
    }
  };
  corner(e->row, e->col, e->elem);
  // The second corner repeats the site type, giving for example "CLB_R1C1;CLB_R5C5". Only LF_AREA
  // promises that row2 and col2 are set.
  if (e->form == LF_AREA) {
    putloc(buf, &n, ";");
    corner(e->row2, e->col2, e->elem2);
  }
  return buf;
}

}  // namespace torvask
