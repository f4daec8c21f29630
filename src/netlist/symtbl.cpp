// The name table: names with 16-bit flag words, reached through 16-bit
// handles (block number * 128 + index; handle 0 is never given out) and
// found through a hash of their case-folded text.
#include "netlist/symtbl.h"

#include <cstring>

#include "support/aloc.h"
#include "support/context.h"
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

// The name of an item, read through the item blocks of its table.
struct itemname {
  symitem* const* blocks;
  const char* operator()(uint16_t handle) const {
    return blocks[handle / BLOCKITEMS][handle % BLOCKITEMS].name;
  }
};

// The table of a run. Its blocks and pool chunks come from the record
// allocator, which gives them back.
struct symtblstate {
  static constexpr stateslot slot = stateslot::symtbl;
  bool created = false;
  symitem* symblocks[NBLOCKS] = {};
  int nblocks = 0;
  uint16_t symfree = 0;
  poolchunk* sympool = nullptr;  // every chunk, newest first
  char* poolat = nullptr;        // free space of the newest 512-byte chunk
  std::size_t poolleft = 0;
  // Every name in the table by its handle; names are unique under fstrcmp.
  namemap<uint16_t, itemname> byname{itemname{symblocks}};

  symtblstate() = default;
  // byname reads the blocks of its own table.
  symtblstate(const symtblstate&) = delete;
  symtblstate& operator=(const symtblstate&) = delete;

  symitem* item(int handle) { return &symblocks[handle / BLOCKITEMS][handle % BLOCKITEMS]; }
};

char* pool_copy(symtblstate& st, const char* name) {
  std::size_t need = std::strlen(name) + 1;
  char* at;
  poolchunk* c;
  if (need > POOLCHUNK) {
    // A name longer than a chunk gets a chunk of its own, sized to fit.
    c = alocT<poolchunk>();
    c->text = static_cast<char*>(aloc(static_cast<unsigned>(need), 1));
    at = c->text;
  } else {
    if (need > st.poolleft) {
      c = alocT<poolchunk>();
      c->text = static_cast<char*>(aloc(POOLCHUNK, 1));
      st.poolat = c->text;
      st.poolleft = POOLCHUNK;
    } else {
      c = nullptr;
    }
    at = st.poolat;
    st.poolat += need;
    st.poolleft -= need;
  }
  if (c) {
    c->next = st.sympool;
    st.sympool = c;
  }
  std::memcpy(at, name, need);
  return at;
}

int take_item(symtblstate& st) {
  if (!st.symfree && st.nblocks < NBLOCKS) {
    int b = st.nblocks++;
    st.symblocks[b] = static_cast<symitem*>(aloc(BLOCKITEMS, sizeof(symitem)));
    int firsth = b * BLOCKITEMS + (b == 0 ? 1 : 0);
    int lasth = b * BLOCKITEMS + BLOCKITEMS - 1;
    for (int h = firsth; h < lasth; ++h) st.item(h)->next = static_cast<uint16_t>(h + 1);
    st.item(lasth)->next = 0;
    st.symfree = static_cast<uint16_t>(firsth);
  }
  if (!st.symfree) {
    say(msgs::NAME_TABLE_FULL);
    errexit(3);
  }
  int h = st.symfree;
  st.symfree = st.item(h)->next;
  return h;
}

}  // namespace

int findsym(const char* name, int mask) {
  symtblstate& st = state<symtblstate>();
  if (!st.created || !name) return 0;
  int h = st.byname.find(name);
  return (h && (st.item(h)->flags & mask)) ? h : 0;
}

int addsym(const char* name, int mask) {
  symtblstate& st = state<symtblstate>();
  st.created = true;
  if (!name) name = "";
  const std::uint32_t hash = foldhash(name);
  int h = st.byname.find(name, hash);
  if (h) {
    st.item(h)->flags = static_cast<uint16_t>(st.item(h)->flags | mask);
    return h;
  }
  h = take_item(st);
  symitem* it = st.item(h);
  it->next = 0;
  it->name = pool_copy(st, name);
  it->flags = static_cast<uint16_t>(mask);
  st.byname.insert(static_cast<uint16_t>(h), hash);
  return h;
}

int symintable(const char* name) {
  if (!name) name = "";
  if (findsym(name, SYM_REPORTED)) return 1;
  addsym(name, SYM_REPORTED);
  return 0;
}

symitem* symitem_of(int handle) {
  symtblstate& st = state<symtblstate>();
  if (handle <= 0 || (handle & 0x8000) || handle / BLOCKITEMS >= st.nblocks) return nullptr;
  return st.item(handle);
}

}  // namespace torvask
