// The name table: names with 16-bit flag words, reached through 16-bit
// handles (block number * 128 + index; handle 0 is never given out) and
// found through a hash of their case-folded text.
#include "netlist/symtbl.h"

#include <cstring>

#include "support/aloc.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/namemap.h"
#include "support/xstr.h"

namespace torvask {

namespace {

constexpr int NBLOCKS = 256;
constexpr int BLOCKITEMS = 128;
constexpr std::size_t POOLCHUNK = 512;

struct poolchunk {
  poolchunk* next;
  char* text;
};

bool created = false;
symitem* symblocks[NBLOCKS];
int nblocks = 0;
uint16_t symfree = 0;
poolchunk* sympool = nullptr;  // every chunk, newest first
char* poolat = nullptr;        // free space of the newest 512-byte chunk
std::size_t poolleft = 0;

symitem* item(int handle) { return &symblocks[handle / BLOCKITEMS][handle % BLOCKITEMS]; }

struct itemname {
  const char* operator()(uint16_t handle) const { return item(handle)->name; }
};
// Every name in the table by its handle; names are unique under fstrcmp.
namemap<uint16_t, itemname> byname;

char* pool_copy(const char* name) {
  std::size_t need = std::strlen(name) + 1;
  char* at;
  poolchunk* c;
  if (need > POOLCHUNK) {
    // A name longer than a chunk gets a chunk of its own, sized to fit.
    c = alocT<poolchunk>();
    c->text = static_cast<char*>(aloc(static_cast<unsigned>(need), 1));
    at = c->text;
  } else {
    if (need > poolleft) {
      c = alocT<poolchunk>();
      c->text = static_cast<char*>(aloc(POOLCHUNK, 1));
      poolat = c->text;
      poolleft = POOLCHUNK;
    } else {
      c = nullptr;
    }
    at = poolat;
    poolat += need;
    poolleft -= need;
  }
  if (c) {
    c->next = sympool;
    sympool = c;
  }
  std::memcpy(at, name, need);
  return at;
}

int take_item() {
  if (!symfree && nblocks < NBLOCKS) {
    int b = nblocks++;
    symblocks[b] = static_cast<symitem*>(aloc(BLOCKITEMS, sizeof(symitem)));
    int firsth = b * BLOCKITEMS + (b == 0 ? 1 : 0);
    int lasth = b * BLOCKITEMS + BLOCKITEMS - 1;
    for (int h = firsth; h < lasth; ++h) item(h)->next = static_cast<uint16_t>(h + 1);
    item(lasth)->next = 0;
    symfree = static_cast<uint16_t>(firsth);
  }
  if (!symfree) {
    say(msgs::NAME_TABLE_FULL);
    errexit(3);
  }
  int h = symfree;
  symfree = item(h)->next;
  return h;
}

}  // namespace

int findsym(const char* name, int mask) {
  if (!created || !name) return 0;
  int h = byname.find(name);
  return (h && (item(h)->flags & mask)) ? h : 0;
}

int addsym(const char* name, int mask) {
  created = true;
  if (!name) name = "";
  const std::uint32_t hash = foldhash(name);
  int h = byname.find(name, hash);
  if (h) {
    item(h)->flags = static_cast<uint16_t>(item(h)->flags | mask);
    return h;
  }
  h = take_item();
  symitem* it = item(h);
  it->next = 0;
  it->name = pool_copy(name);
  it->flags = static_cast<uint16_t>(mask);
  byname.insert(static_cast<uint16_t>(h), hash);
  return h;
}

int symintable(const char* name) {
  if (!name) name = "";
  if (findsym(name, SYM_REPORTED)) return 1;
  addsym(name, SYM_REPORTED);
  return 0;
}

symitem* symitem_of(int handle) {
  if (handle <= 0 || (handle & 0x8000) || handle / BLOCKITEMS >= nblocks) return nullptr;
  return item(handle);
}

void reset_symtbl() {
  created = false;
  byname.clear();
  std::memset(symblocks, 0, sizeof symblocks);
  nblocks = 0;
  symfree = 0;
  sympool = nullptr;
  poolat = nullptr;
  poolleft = 0;
}

}  // namespace torvask
