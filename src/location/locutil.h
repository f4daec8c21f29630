// LOC parameters: the parsed form, the block and IO parsers, and printing back.
#pragma once
#include <cstdint>
#include "support/context.h"

namespace torvask {

struct sym;
struct sig;
struct modsym;

// What a parsed LOC entry names (loc.form).
enum locform : int16_t {
  LF_ONE = 1,      // one block (block entries) or one pad (IO entries)
  LF_ROW = 2,      // a whole row: the column is '*'
  LF_COLUMN = 3,   // a whole column: the row is '*'
  LF_AREA = 4,     // the blocks from the first corner (upper left) to the second (lower right)
  LF_ANYELEM = 5,  // one block, any element: a TBUF, PULLUP or wired AND without an element
  // A whole side.
  LF_SIDE_T = 6,
  LF_SIDE_R = 7,
  LF_SIDE_B = 8,
  LF_SIDE_L = 9,
  // Half a side: the first letter names the side, the second the half.
  LF_HALF_TL = 10,
  LF_HALF_TR = 11,
  LF_HALF_RT = 12,
  LF_HALF_RB = 13,
  LF_HALF_BR = 14,
  LF_HALF_BL = 15,
  LF_HALF_LB = 16,
  LF_HALF_LT = 17,
};

struct loc {
  char* row;
  char* col;
  char* elem;
  char* row2;
  char* col2;
  char* elem2;
  char* iotext;
  char* sitetype;
  int16_t form;  // locform
  unsigned prohibit : 1;
  unsigned rcform : 1;
  loc* next;
};

struct zebloc {
  char* text;  // "LOC=" or "LOC<>" and the value, at most 1023 characters
  loc* locs;
};

constexpr int LOCBUFSIZE = 1024;
// The LOC parser's token and the text built from a LOC list.
struct locbufs {
  static constexpr stateslot slot = stateslot::locbufs;
  char loctoken[LOCBUFSIZE] = {};
  char locstring[LOCBUFSIZE] = {};
};
inline char (&loctoken())[LOCBUFSIZE] { return state<locbufs>().loctoken; }
inline char (&locstring())[LOCBUFSIZE] { return state<locbufs>().locstring; }

zebloc* mkzebloc();
loc* mkloc();
loc* mksymlocs(sym* s, int prohibit, const char* value);
loc* mksiglocs(sig* s, int prohibit, const char* value);
loc* mkmodsymlocs(modsym* m, int prohibit, const char* value);
// The block parser; `kind` (the owner's primitive kind) decides whether an
// entry without element means any element.
loc* getclbloc(const char* name, const char* kindword, zebloc* z, int kind);
loc* getioloc(const char* name, const char* kindword, zebloc* z);
// Reads one item of a LOC text from *cursor; -1 bad item, 0 none, 1 item in loctoken.
int locfield(const char** cursor, int* isloc, int* prohibit, char** sitetype);
int badarea(const char* name, const char* kindword, zebloc* z, loc* entry);
void badzebloc(const char* name, const char* kindword, zebloc* z, const char* detail);
// Builds z->text from the operator and value ("LOC=" / "LOC<>" + value, cut at 1023).
void setloctext(zebloc* z, int prohibit, const char* value);
// The text of one parsed entry, in the run's LOC text buffer (valid until the
// next call), or in `buf` (LOCBUFSIZE bytes).
char* getlocstring(const loc* entry);
char* getlocstring(const loc* entry, char* buf);
void trans_locvals(const loc* entry, int* row, int* col, int* row2, int* col2);
int good_locval(const char* text);

}  // namespace torvask
