// LOC parameters: the parsed form, the block and IO parsers, and printing back.
#pragma once
#include <cstdint>

namespace torvask {

struct sym;
struct sig;
struct modsym;

struct loc {
  char* row;
  char* col;
  char* elem;
  char* row2;
  char* col2;
  char* elem2;
  char* iotext;
  char* sitetype;
  int16_t form;
  unsigned prohibit : 1;
  unsigned rcform : 1;
  loc* next;
};

struct zebloc {
  char* text;  // "LOC=" or "LOC<>" and the value, at most 1023 characters
  loc* locs;
};

constexpr int LOCBUFSIZE = 1024;
extern char loctoken[LOCBUFSIZE];
extern char locstring[LOCBUFSIZE];

zebloc* mkzebloc();
loc* mkloc();
loc* mksymlocs(sym* s, int prohibit, const char* value);
loc* mksiglocs(sig* s, int prohibit, const char* value);
loc* mkmodsymlocs(modsym* m, int prohibit, const char* value);
loc* getclbloc(const char* name, const char* kindword, zebloc* z, int primkind);
loc* getioloc(const char* name, const char* kindword, zebloc* z);
// Reads one item of a LOC text from *cursor; -1 bad item, 0 none, 1 item in loctoken.
int locfield(const char** cursor, int* isloc, int* prohibit, char** sitetype);
int badarea(const char* name, const char* kindword, zebloc* z, loc* entry);
void badzebloc(const char* name, const char* kindword, zebloc* z, const char* detail);
// Builds z->text from the operator and value ("LOC=" / "LOC<>" + value, cut at 1023).
void setloctext(zebloc* z, int prohibit, const char* value);
char* getlocstring(const loc* entry);
void trans_locvals(const loc* entry, int* row, int* col, int* row2, int* col2);
int good_locval(const char* text);

// Run state: loctoken and locstring.
void reset_locutil();

}  // namespace torvask
