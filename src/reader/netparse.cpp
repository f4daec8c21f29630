// Record scanner of the netlist reader.
//
// The whole input sits in one buffer that ends in a NUL sentinel (and some
// padding); every reader walks it with a cursor. A common field is copied and
// ended 16 bytes at a time; a field holding a tab, carriage return or NUL, or
// one at the length limit, goes on through a 256-entry class table. No field
// costs an allocation or a library call per character. A line feed is never
// consumed by a field reader (it acts as the pushed-back character): only
// nextrec moves past it and counts the line.
//
// NUL bytes inside the input are dropped wherever they occur, exactly like
// carriage returns: fields are C strings, and a stored NUL would silently hide
// the rest of a field or message. The sentinel NUL at data[len] is told apart
// from such bytes by its position.
#include "reader/netparse.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/cfgorder.h"
#include "reader/grammar.h"
#include "reader/keptfiles.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/diag.h"
#include "support/inputfiles.h"
#include "support/messages.h"
#include "support/sysunix.h"
#include "support/xstr.h"

namespace torvask {

namespace {

constexpr int FIELDMAX = FIELDSIZE - 1;  // 2047 stored characters at most
// Bytes held after the NUL sentinel, so that the block search may load whole
// blocks that start at or before the sentinel.
constexpr size_t SCANPAD = 16;

enum : unsigned char { C_ORD = 0, C_BLANK, C_DROP, C_LF, C_COMMA, C_NUL };

struct classtable {
  unsigned char c[256];
  constexpr explicit classtable(bool comma_ends) : c{} {
    for (int i = 0; i < 256; ++i) c[i] = C_ORD;
    c[static_cast<unsigned char>(' ')] = C_BLANK;
    c[static_cast<unsigned char>('\t')] = C_BLANK;
    c[static_cast<unsigned char>('\r')] = C_DROP;
    c[static_cast<unsigned char>('\n')] = C_LF;
    c[0] = C_NUL;
    if (comma_ends) c[static_cast<unsigned char>(',')] = C_COMMA;
  }
};

constexpr classtable comma_classes(true);
constexpr classtable line_classes(false);

// The characters of a parameter field as its name scan sees them.
enum : unsigned char { P_NAME = 0, P_BLANK, P_LT, P_STOP };
struct parmtable {
  unsigned char c[256];
  constexpr parmtable() : c{} {
    for (int i = 0; i < 256; ++i) c[i] = P_NAME;
    c[static_cast<unsigned char>(' ')] = P_BLANK;
    c[static_cast<unsigned char>('\t')] = P_BLANK;
    c[static_cast<unsigned char>('<')] = P_LT;
    c[static_cast<unsigned char>('=')] = P_STOP;
    c[static_cast<unsigned char>('>')] = P_STOP;
    c[0] = P_STOP;
  }
};
constexpr parmtable parm_classes;

enum fieldend { END_EOF, END_LF, END_COMMA };

// The reader's open records: every record not yet closed. A record still open
// when the run ends (a fatal stop inside the reader) is released with it.
struct scannerstate {
  static constexpr stateslot slot = stateslot::scanner;
  qelfile* openfiles = nullptr;

  scannerstate() = default;
  scannerstate(const scannerstate&) = delete;
  scannerstate& operator=(const scannerstate&) = delete;
  ~scannerstate() {
    while (openfiles) close(openfiles);
  }

  void close(qelfile* fp) {
    dropmsgline(&fp->linenum);
    if (fp->prev)
      fp->prev->next = fp->next;
    else
      openfiles = fp->next;
    if (fp->next) fp->next->prev = fp->prev;
    qelrelease(fp->text);
    std::free(fp);
  }
};

qelfile* makeqel(qeltext* text) {
  qelfile* fp = static_cast<qelfile*>(std::malloc(sizeof(qelfile)));
  if (!fp) {
    if (text->refs == 0) qelrelease(text);
    aloc_error(1, sizeof(qelfile));
    errexit(3);
  }
  ++text->refs;
  fp->text = text;
  fp->data = text->data;
  fp->len = text->len;
  fp->pos = 0;
  fp->shed = 0;
  fp->linenum = 0;
  fp->ateof = 0;
  fp->fieldlen = 0;
  fp->field[0] = '\0';
  qelfile*& openfiles = state<scannerstate>().openfiles;
  fp->prev = nullptr;
  fp->next = openfiles;
  if (openfiles) openfiles->prev = fp;
  openfiles = fp;
  return fp;
}

// Closes a descriptor on every way out of qelopen, a fatal stop included.
struct fdcloser {
  int fd;
  ~fdcloser() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void outofmemory(size_t size) {
  aloc_error(1, static_cast<unsigned>(size > 0xffffffffu ? 0xffffffffu : size));
  errexit(3);
}

char* allocdata(size_t size) {
  char* data = static_cast<char*>(std::malloc(size));
  if (!data) outofmemory(size);
  return data;
}

// A text around data (len bytes read, room for the sentinel and padding).
qeltext* maketext(char* data, size_t len) {
  qeltext* t = static_cast<qeltext*>(std::malloc(sizeof(qeltext)));
  if (!t) {
    std::free(data);
    outofmemory(sizeof(qeltext));
  }
  std::memset(data + len, 0, 1 + SCANPAD);
  t->data = data;
  t->len = len;
  t->refs = 0;
  return t;
}

// Copies the field text at p into out block by block up to the first byte
// that the field reader may not copy as it is, and gives the number of bytes
// before it (FIELDSIZE when there are at least that many). The bytes that stop
// the copy are the line feed, the tab, the carriage return, the NUL (the
// sentinel at the end of the data among them) and, in comma-separated mode,
// the comma. The SSE2 search also stops at the other control characters from
// 1 to 13: they are ordinary, but rare enough to be left to the character
// reader. out holds the bytes copied, followed by whatever the last block
// brought along.
//
// The NUL sentinel always stops the copy, and the data carries SCANPAD bytes
// beyond it, so no block is loaded from outside the data; no block is stored
// beyond the FIELDSIZE bytes of out (a multiple of the block size).
template <bool Comma>
inline size_t copyrun(const char* p, char* out) {
#if defined(__SSE2__)
  constexpr size_t block = 16;
  const __m128i thirteen = _mm_set1_epi8(13);
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i zero = _mm_setzero_si128();
  // A byte of at most 13 saturates to zero.
  auto stops = [&](__m128i v) {
    __m128i hit = _mm_cmpeq_epi8(_mm_subs_epu8(v, thirteen), zero);
    if (Comma) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, comma));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  // Most fields end in their first block.
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  unsigned bits = stops(v);
  if (bits) [[likely]]
    return static_cast<size_t>(__builtin_ctz(bits));
  for (size_t i = block; i < FIELDSIZE; i += block) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    bits = stops(v);
    if (bits) return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#else
  // Eight bytes at a time: a byte of the word equal to c gives a zero byte of
  // w ^ c, and the classic test marks the lowest such byte exactly (bytes
  // above it may be marked falsely, so only the lowest mark is used). Here
  // only the line feed, tab, carriage return and NUL stop the copy.
  constexpr size_t block = 8;
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto zerobytes = [](uint64_t w) { return (w - ones) & ~w & highs; };
  for (size_t i = 0; i < FIELDSIZE; i += block) {
    uint64_t w;
    std::memcpy(&w, p + i, block);
    std::memcpy(out + i, &w, block);
    uint64_t hit = zerobytes(w ^ (ones * '\n')) | zerobytes(w ^ (ones * '\t')) |
                   zerobytes(w ^ (ones * '\r')) | zerobytes(w);
    if (Comma) hit |= zerobytes(w ^ (ones * ','));
    if (hit) {
      if constexpr (std::endian::native == std::endian::little)
        return i + static_cast<size_t>(__builtin_ctzll(hit) >> 3);
      else
        return i + static_cast<size_t>(__builtin_clzll(hit) >> 3);
    }
  }
#endif
  static_assert(FIELDSIZE % block == 0);
  return FIELDSIZE;
}

// The length of the first n stored characters without their trailing blanks.
inline int trimmed(const char* field, int n) {
  while (n > 0 && field[n - 1] == ' ') --n;
  return n;
}

// The end of a field: stores the text cut after its last non-blank character
// and moves the cursor. An empty text is the empty string when a comma ended
// the field, and no field at all at a line feed or at the end of the input.
inline char* endfield(qelfile* fp, const char* p, int textlen, fieldend ended) {
  fp->pos = static_cast<size_t>(p - fp->data);
  char* const field = fp->field;
  fp->fieldlen = textlen;
  if (textlen == 0 && ended != END_COMMA) return nullptr;
  field[textlen] = '\0';
  return field;
}

// The field reader from a point inside a field, character by character: count
// characters are stored already, the text up to its last non-blank character
// is textlen long, and p is at the next character to read. It takes the
// fields that the block copy leaves to it: those holding a tab, a carriage
// return or a NUL, and those that reach the length limit.
[[gnu::noinline]] char* slowfield(qelfile* fp, bool comma_ends, const char* p, int count,
                                  int textlen) {
  const unsigned char* cls = comma_ends ? comma_classes.c : line_classes.c;
  const char* const end = fp->data + fp->len;
  char* const field = fp->field;
  if (count < FIELDMAX) {
    for (;;) {
      unsigned char c = static_cast<unsigned char>(*p);
      switch (cls[c]) {
        case C_ORD:
          // Runs of ordinary characters are copied in one tight loop.
          do {
            field[count++] = static_cast<char>(c);
            c = static_cast<unsigned char>(*++p);
          } while (cls[c] == C_ORD && count < FIELDMAX);
          textlen = count;
          break;
        case C_BLANK:
          ++p;
          if (count == 0) continue;
          field[count++] = ' ';
          break;
        case C_DROP: ++p; continue;
        case C_NUL:
          if (p >= end) return endfield(fp, p, textlen, END_EOF);
          ++p;
          continue;
        case C_LF: return endfield(fp, p, textlen, END_LF);
        default:  // C_COMMA
          return endfield(fp, p + 1, textlen, END_COMMA);
      }
      if (count == FIELDMAX) break;
    }
  }
  fp->pos = static_cast<size_t>(p - fp->data);
  say(msgs::E1_FIELD_LONG);
  // Drop the rest up to the separator; a comma is consumed, a line feed is not.
  for (;;) {
    unsigned char d = static_cast<unsigned char>(*p);
    if (d == '\n') return endfield(fp, p, textlen, END_LF);
    if (d == '\0' && p >= end) return endfield(fp, p, textlen, END_EOF);
    ++p;
    if (d == ',' && comma_ends) return endfield(fp, p, textlen, END_COMMA);
  }
}

// The common field reader: comma-separated mode (Comma) or rest of line.
//
// The common field is a run of ordinary characters and single spaces between
// its separators: after the leading blanks, one block copy stores it and finds
// its end. A tab, carriage return or NUL inside the field, or a field at the
// length limit, goes on character by character from there.
template <bool Comma>
[[gnu::always_inline]] inline char* getfield(qelfile* fp) {
  const char* p = fp->data + fp->pos;
  // Mostly a single space follows the separator.
  if (*p == ' ') ++p;
  if (*p == ' ' || *p == '\t') [[unlikely]] {
    do ++p;
    while (*p == ' ' || *p == '\t');
  }
  char* const field = fp->field;
  size_t run = copyrun<Comma>(p, field);
  if (run >= static_cast<size_t>(FIELDMAX)) [[unlikely]]
    return slowfield(fp, Comma, p + FIELDMAX, FIELDMAX, trimmed(field, FIELDMAX));
  p += run;
  int textlen = static_cast<int>(run);
  if (textlen > 0 && field[textlen - 1] == ' ') [[unlikely]]
    textlen = trimmed(field, textlen);
  const char c = *p;
  if (Comma && c == ',') return endfield(fp, p + 1, textlen, END_COMMA);
  if (c == '\n') return endfield(fp, p, textlen, END_LF);
  if (c == '\0' && p >= fp->data + fp->len) return endfield(fp, p, textlen, END_EOF);
  return slowfield(fp, Comma, p, static_cast<int>(run), textlen);
}

// The comma-separated field reader, inline in the typed field readers.
[[gnu::always_inline]] inline char* commafield(qelfile* fp) { return getfield<true>(fp); }

// The keyword lookup, made from the grammar's rows (reader/grammar.h) at
// compile time. A keyword of at most eight characters is one word, byte i of
// the text in bits 8*i; a multiplicative hash of the word gives its slot. The
// multiplier and the number of slots are searched for here, so that the words
// of the rows land in slots of their own, whatever the rows are.
constexpr uint64_t kwword(const char* k) {
  uint64_t w = 0;
  for (int i = 0; k[i]; ++i)
    w |= static_cast<uint64_t>(static_cast<unsigned char>(k[i])) << (8 * i);
  return w;
}

constexpr int kwlen(const char* k) {
  int n = 0;
  while (k[n]) ++n;
  return n;
}

// A keyword is one to eight printable characters, none of them a lower-case
// letter, a blank or a comma: the lookup folds the field's letters to upper
// case and compares whole words.
static_assert(
    [] {
      for (const recordrule& r : records) {
        const int n = kwlen(r.word);
        if (n < 1 || n > 8) return false;
        for (int i = 0; i < n; ++i) {
          const char c = r.word[i];
          if (c <= ' ' || c > '~' || c == ',' || (c >= 'a' && c <= 'z')) return false;
        }
      }
      return true;
    }(),
    "a record keyword is 1 to 8 characters, upper case, without blanks or commas");

constexpr int KWMINLEN = [] {
  int n = 8;
  for (const recordrule& r : records) n = kwlen(r.word) < n ? kwlen(r.word) : n;
  return n;
}();
constexpr int KWMAXLEN = [] {
  int n = 1;
  for (const recordrule& r : records) n = kwlen(r.word) > n ? kwlen(r.word) : n;
  return n;
}();

struct kwhash {
  uint64_t mul;
  int bits;  // 2^bits slots; 0 when no multiplier was found
};

// Whether the multiplier gives every keyword a slot of its own.
constexpr bool kwspreads(uint64_t mul, int bits) {
  bool used[256] = {};
  for (const recordrule& r : records) {
    const auto slot = static_cast<unsigned>((kwword(r.word) * mul) >> (64 - bits));
    if (used[slot]) return false;
    used[slot] = true;
  }
  return true;
}

// The first odd multiplier of a fixed pseudo-random sequence that spreads the
// keywords, in the smallest table where one is found among the first tries,
// starting at twice as many slots as keywords (in a fuller table a multiplier
// that spreads them is rare, and the search at compile time would be long).
constexpr kwhash findkwhash() {
  int bits = 1;
  while ((size_t{1} << bits) < 2 * NRECORDS) ++bits;
  for (; bits <= 8; ++bits) {
    uint64_t seed = 0x243f6a8885a308d3ull;
    for (int tries = 0; tries < 512; ++tries) {
      uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      const uint64_t mul = (z ^ (z >> 31)) | 1;
      if (kwspreads(mul, bits)) return {mul, bits};
    }
  }
  return {0, 0};
}

constexpr kwhash KWHASH = findkwhash();
static_assert(KWHASH.bits > 0, "no multiplier spreads the record keywords: add tries or slots");

constexpr int KWSLOTS = 1 << KWHASH.bits;
constexpr int kwslot(uint64_t w) {
  return static_cast<int>((w * KWHASH.mul) >> (64 - KWHASH.bits));
}

struct keyword {
  uint64_t word;
  signed char code;
};

struct kwtable {
  keyword slot[KWSLOTS];
  constexpr kwtable() : slot{} {
    for (keyword& k : slot) k = {0, R_UNKNOWN};
    for (const recordrule& r : records)
      slot[kwslot(kwword(r.word))] = {kwword(r.word), static_cast<signed char>(r.code)};
  }
};
constexpr kwtable keywords;

// Proof that no two keywords share a slot: each row finds its own word and
// code where the lookup looks, and the other slots are empty.
static_assert(
    [] {
      int used = 0;
      for (const keyword& k : keywords.slot) used += k.code != R_UNKNOWN;
      if (used != static_cast<int>(NRECORDS)) return false;
      for (const recordrule& r : records) {
        const keyword& k = keywords.slot[kwslot(kwword(r.word))];
        if (k.word != kwword(r.word) || k.code != r.code) return false;
      }
      return true;
    }(),
    "two record keywords share a slot of the lookup");

// The record code of a field of n characters (equality ignoring ASCII letter
// case, which is what name comparison equality means), or R_UNKNOWN. Texts
// shorter or longer than every keyword are none; the words of different
// texts differ, so one slot comparison decides. The field buffer is longer
// than a word.
inline int kwcode(const char* f, int n) {
  if (n < KWMINLEN || n > KWMAXLEN) return R_UNKNOWN;
  uint64_t w;
  std::memcpy(&w, f, sizeof w);
  if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
  w &= ~uint64_t{0} >> (8 * (8 - n));
  // Lower-case ASCII letters to upper case, all bytes at once: the high bit of
  // each byte tells "at least 'a'" and "above 'z'" without carries between bytes.
  constexpr uint64_t highs = 0x8080808080808080ull;
  const uint64_t low7 = w & ~highs;
  const uint64_t geq_a = low7 + 0x1f1f1f1f1f1f1f1full;
  const uint64_t gt_z = low7 + 0x0505050505050505ull;
  w ^= (geq_a & ~gt_z & ~w & highs) >> 2;
  const keyword& k = keywords.slot[kwslot(w)];
  return k.word == w ? static_cast<int>(k.code) : static_cast<int>(R_UNKNOWN);
}

}  // namespace

qelfile* qelfromtext(const char* text, size_t len) {
  char* data = allocdata(len + 1 + SCANPAD);
  if (len) std::memcpy(data, text, len);
  return makeqel(maketext(data, len));
}

qelfile* qelfromtext(const char* text) { return qelfromtext(text, text ? std::strlen(text) : 0); }

qelfile* qelfromshared(qeltext* text) { return makeqel(text); }

void qelshed(qelfile* fp, bool now) {
  constexpr size_t STEP = size_t(8) << 20;
  if (fp->pos - fp->shed < (now ? 1 : STEP)) return;
#if defined(MADV_DONTNEED)
  if (fp->text && fp->text->refs == 1) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Whole pages inside the scanned part only, one page short of the cursor.
    const uintptr_t from =
        (reinterpret_cast<uintptr_t>(fp->data + fp->shed) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(fp->data + fp->pos) & ~(page - 1)) - page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
#endif
  fp->shed = fp->pos;
}

void qelrelease(qeltext* text) {
  if (!text || --text->refs > 0) return;
  std::free(text->data);
  std::free(text);
}

qeltext* qelreadtext(const char* name, struct stat* st, bool* steady) {
  *steady = false;
  if (!name) return nullptr;
  std::string path = hostpath(name);
  // Only a regular file is a netlist: a FIFO would block the open or the read,
  // and a device may never end, so neither is opened at all. O_NONBLOCK keeps
  // the open from waiting should a FIFO take the name after the check.
  if (::stat(path.c_str(), st) != 0 || !S_ISREG(st->st_mode)) return nullptr;
  fdcloser in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) return nullptr;
  if (::fstat(in.fd, st) != 0 || !S_ISREG(st->st_mode)) return nullptr;
  noteinput(st->st_dev, st->st_ino);  // the output must never replace it
  // One byte more than the file holds, so that the read that finds the end
  // needs no larger buffer; a file that grows while it is read still fits.
  size_t cap = st->st_size > 0 ? static_cast<size_t>(st->st_size) + 1 : 65536;
  char* data = allocdata(cap + 1 + SCANPAD);
  size_t len = 0;
  for (;;) {
    if (len == cap) {
      size_t ncap = cap * 2;
      char* grown = static_cast<char*>(std::realloc(data, ncap + 1 + SCANPAD));
      if (!grown) {
        std::free(data);
        outofmemory(ncap);
      }
      data = grown;
      cap = ncap;
    }
    ssize_t got = ::read(in.fd, data + len, cap - len);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::free(data);
      return nullptr;
    }
    if (got == 0) break;
    len += static_cast<size_t>(got);
  }
  struct stat after;
  *steady = ::fstat(in.fd, &after) == 0 && after.st_size == st->st_size &&
            static_cast<off_t>(len) == st->st_size && after.st_mtim.tv_sec == st->st_mtim.tv_sec &&
            after.st_mtim.tv_nsec == st->st_mtim.tv_nsec;
  return maketext(data, len);
}

qelfile* qelopen(const char* name) {
  struct stat st;
  bool steady;
  qeltext* text = qelreadtext(name, &st, &steady);
  return text ? makeqel(text) : nullptr;
}

void qelclose(qelfile* fp) {
  if (fp) state<scannerstate>().close(fp);
}

void qelcloseall() {
  scannerstate& sc = state<scannerstate>();
  while (sc.openfiles) sc.close(sc.openfiles);
}

size_t qelopencount() {
  size_t n = 0;
  for (qelfile* f = state<scannerstate>().openfiles; f; f = f->next) ++n;
  return n;
}

void scanner_start(qelfile* fp, const char* name) {
  fp->linenum = 1;
  fp->ateof = 0;
  setmsgline(&fp->linenum, name);
}

void reset_scanner() {
  qelcloseall();
  reset_keptfiles();
}

char* nextfield(qelfile* fp) { return getfield<true>(fp); }

char* lastfield(qelfile* fp) { return getfield<false>(fp); }

namespace {

// nextrec past text left on the line, blank lines or the end of the input.
[[gnu::noinline]] int nextrec_rest(qelfile* fp) {
  const char* const base = fp->data;
  const char* const end = base + fp->len;
  const char* p = base + fp->pos;
  int n = 0;
  bool atlf = false;
  for (;;) {
    char c = *p;
    if (c == '\n') {
      ++p;
      atlf = true;
      break;
    }
    if (c == '\0' && p >= end) break;
    ++p;
    if (c == '\r' || c == '\0') continue;
    if (n < FIELDMAX) fp->field[n++] = c;
  }
  if (n > 0) {
    fp->field[n] = '\0';
    say(msgs::W11_INPUT_IGNORED, fp->field);
  }
  if (atlf) ++fp->linenum;
  for (;;) {
    char c = *p;
    if (c == '\n') {
      ++fp->linenum;
      ++p;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++p;
    } else if (c == '\0') {
      if (p >= end) {
        fp->ateof = 1;
        break;
      }
      ++p;
    } else {
      break;
    }
  }
  fp->pos = static_cast<size_t>(p - base);
  return 0;
}

}  // namespace

int nextrec(qelfile* fp) {
  if (fp->ateof) return -1;
  const char* p = fp->data + fp->pos;
  // Mostly the handler has read its whole line, and the next line starts
  // with its keyword.
  if (p[0] == '\n' && static_cast<unsigned char>(p[1]) > ' ') [[likely]] {
    ++fp->linenum;
    fp->pos += 1;
    return 0;
  }
  return nextrec_rest(fp);
}

int recordcode(const char* text, size_t n) {
  if (n < static_cast<size_t>(KWMINLEN) || n > static_cast<size_t>(KWMAXLEN)) return R_UNKNOWN;
  char word[8] = {};
  std::memcpy(word, text, n);
  return kwcode(word, static_cast<int>(n));
}

int rectype(qelfile* fp) {
  for (;;) {
    char* f = commafield(fp);
    if (!f || !*f) {
      lastfield(fp);
      if (nextrec(fp) == -1) return R_UNKNOWN;
      continue;
    }
    int code = kwcode(f, fp->fieldlen);
    if (code != R_UNKNOWN) return code;
    say(msgs::E10_UNKNOWN_RECORD, f);
    lastfield(fp);
    return R_UNKNOWN;
  }
}

bool numcheck(const char* text) {
  for (size_t i = 0; text[i]; ++i) {
    char c = text[i];
    if (isdigitc(c) || c == '.') continue;
    if (i == 0 && (c == '+' || c == '-')) continue;
    return false;
  }
  return true;
}

double decval(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  const bool neg = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // The digits of the number as one integer, while it stays exact.
  uint64_t mant = 0;
  int digits = 0;  // significant digits taken into mant
  int scale = 0;   // the power of ten that mant is to be multiplied by
  const char* intpart = p;
  for (; isdigitc(*p); ++p) {
    if (mant == 0 && *p == '0') continue;
    if (digits < 19)
      mant = mant * 10 + static_cast<uint64_t>(*p - '0');
    else
      ++scale;
    ++digits;
  }
  bool any = p > intpart;
  if (*p == '.') {
    const char* frac = ++p;
    for (; isdigitc(*p); ++p) {
      if (mant == 0 && *p == '0') {
        --scale;
        continue;
      }
      if (digits < 19) {
        mant = mant * 10 + static_cast<uint64_t>(*p - '0');
        --scale;
      }
      ++digits;
    }
    any = any || p > frac;
  }
  if (!any) return 0.0;
  bool exact = digits <= 19;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool eneg = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    if (isdigitc(*q)) {
      int e = 0;
      for (; isdigitc(*q); ++q)
        if (e < 100000) e = e * 10 + (*q - '0');
      scale += eneg ? -e : e;
      p = q;
    }
  }
  // An integer of at most 53 bits times or divided by a power of ten of at
  // most 22 (exact as a double) is one correctly rounded operation, which
  // gives the same double as the full conversion.
  static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (exact && mant <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    double v = static_cast<double>(mant);
    v = scale < 0 ? v / pow10[-scale] : v * pow10[scale];
    return neg ? -v : v;
  }
  // The prefix is a plain decimal number, so the C conversion reads exactly it.
  size_t n = static_cast<size_t>(p - text);
  char small[128];
  if (n < sizeof small) {
    std::memcpy(small, text, n);
    small[n] = '\0';
    return std::strtod(small, nullptr);
  }
  std::string copy(text, n);
  return std::strtod(copy.c_str(), nullptr);
}

int intval(const char* text) {
  if (!text) return 0;
  const char* p = text;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  unsigned v = 0;
  while (isdigitc(*p)) v = v * 10u + static_cast<unsigned>(*p++ - '0');
  if (neg) v = 0u - v;
  return static_cast<int>(v);
}

float tofloat(double value) {
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

int intfield(qelfile* fp, int* value) {
  *value = 0;
  char* f = commafield(fp);
  if (!f || !*f) return 1;
  return ctoi(f, value) != 0 ? -1 : 0;
}

int floatfield(qelfile* fp, double* value) {
  char* f = commafield(fp);
  if (!f || !*f) return 1;
  if (!numcheck(f)) return -1;
  *value = decval(f);
  return 0;
}

int dlyfield(qelfile* fp, double* min, double* max) {
  *min = 0.0;
  *max = 0.0;
  char* f = commafield(fp);
  if (!f || !*f) return 1;
  char* maxpart = nullptr;
  char* colon = std::strchr(f, ':');
  if (colon) {
    char* q = colon;
    *q = '\0';
    while (q > f && q[-1] == ' ') *--q = '\0';
    maxpart = colon + 1;
    while (*maxpart == ' ') ++maxpart;
  }
  if (!numcheck(f)) return -1;
  *min = decval(f);
  if (maxpart && *maxpart) {
    if (!numcheck(maxpart)) return -1;
    *max = decval(maxpart);
  } else {
    *max = *min;
  }
  return 0;
}

int charfield(qelfile* fp, char* c) {
  *c = '\0';
  char* f = commafield(fp);
  if (!f || !*f) return 1;
  *c = f[0];
  return f[1] ? -1 : 0;
}

int parmfield(qelfile* fp, char** name, char** value, int* excl) {
  *name = nullptr;
  *value = nullptr;
  char* f;
  do {
    f = commafield(fp);
  } while (f && !*f);
  if (!f) return 0;
  char* p = f;
  char* nameend = f;
  for (;;) {
    const unsigned char k = parm_classes.c[static_cast<unsigned char>(*p)];
    if (k == P_NAME) {
      nameend = ++p;
      continue;
    }
    if (k == P_STOP) break;
    if (k == P_LT) nameend = p;
    ++p;
  }
  if (*p) {
    *excl = (*p == '>') ? 1 : 0;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) *value = p;
  }
  *nameend = '\0';
  *name = f;
  return 1;
}

float getdutycycle(const char* kind, const char* objname, char* value, int* in_ns) {
  *in_ns = 0;
  if (!value) return -1.0f;
  for (size_t i = 0; value[i]; ++i) {
    char c = value[i];
    if (isdigitc(c) || c == '.' || (i == 0 && (c == '+' || c == '-'))) continue;
    if (c == 'n' || c == 'N') {
      *in_ns = 1;
    } else {
      say(msgs::W30_DUTY_VALUE, kind ? kind : "", objname ? objname : "", value);
    }
    value[i] = '\0';
    break;
  }
  return tofloat(decval(value));
}

}  // namespace torvask
