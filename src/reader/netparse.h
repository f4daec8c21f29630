// Record scanner: fields, record keywords, typed fields and line-tagged messages.
#pragma once
#include <sys/stat.h>

#include <cstddef>

namespace torvask {

// An input netlist held in memory and read with a cursor.
// data[len] is always a NUL sentinel (not part of the input); NUL bytes inside
// the input are dropped by the scanner wherever they occur, exactly like
// carriage returns, so they never reach a field or a message.
// The reader owns every open record: qelclose releases one, and a reset of the
// scanner releases those that a fatal stop left open.
// The scanner's state of the file lives in its record: the line of the current
// record, counted in 64 bits (a file of more than 2^31 lines still shows its
// true line numbers), whether the input is used up, and the text of the field
// read last.
constexpr int FIELDSIZE = 2048;

// The bytes of one input, shared by the records that read them: a file kept
// for the run (reader/keptfiles.h) is read by one record per instance. The
// scanner never writes into them.
struct qeltext {
  char* data;  // len bytes, then the NUL sentinel and some padding
  size_t len;
  long refs;  // records and keepers holding the text
};

struct qelfile {
  const char* data;  // the text's bytes
  size_t len;
  size_t pos;
  long long linenum;
  int ateof;
  int fieldlen;  // the length of the field read last
  size_t shed;   // bytes at the start of a text of its own given back (qelshed)
  qeltext* text;
  qelfile* prev;  // the reader's list of open records
  qelfile* next;
  char field[FIELDSIZE];  // the field read last; valid until the next one
};

// Reads a whole file (name as held by the program); null when it cannot be
// opened or is not a regular file (a directory, FIFO or device is no netlist).
qelfile* qelopen(const char* name);

// Reads a whole regular file into a new text (no holder yet: give it to
// qelfromshared, or take a reference), as qelopen reads it; null when it cannot
// be read. *st is the file's status when it was opened; *steady tells whether
// the file still had the same size and modification time once read.
qeltext* qelreadtext(const char* name, struct stat* st, bool* steady);
// A record reading a shared text; it holds a reference until qelclose.
qelfile* qelfromshared(qeltext* text);
// Gives the memory of the bytes already scanned back to the system once
// there are many of them, when the record alone holds its text: the scanner
// never looks back, and the fields it hands out are copies. A big netlist then
// does not hold its whole text beside the records made from it. With `now`,
// whatever has been scanned goes back at once (the reading is over).
void qelshed(qelfile* fp, bool now = false);
// Drops one reference of a text; the last one frees it.
void qelrelease(qeltext* text);
// An in-memory netlist (copied); for tests and tools.
qelfile* qelfromtext(const char* text, size_t len);
qelfile* qelfromtext(const char* text);
void qelclose(qelfile* fp);
// Releases every record still open (a stop inside the reader leaves its file open).
void qelcloseall();
// How many records are open.
size_t qelopencount();

// Record codes, the result of rectype. The number itself shows in the
// reader's internal-error lines, so each keeps its value.
enum rectypes {
  R_UNKNOWN = -1,  // no keyword of a record (already reported), or the input ended
  R_ZEBNET = 0,
  R_PROG = 1,
  R_PART = 2,
  R_SYM = 3,
  R_PIN = 4,
  R_SETUP = 5,
  R_PULSE = 6,
  R_CFG = 7,
  R_END = 8,
  R_SIG = 9,
  R_PWR = 10,
  R_EXT = 11,
  R_USER = 12,
  R_EOF = 13,
  R_MODEL = 14,
  R_ENDMOD = 15,
  R_HIER = 16,
  R_BUS = 17,
  R_HIERG = 18,
};

char* nextfield(qelfile* fp);
char* lastfield(qelfile* fp);
// Reads the record keyword (the first field of a line, passing over lines
// whose first field is empty) and gives its code; R_UNKNOWN after ERROR 10
// for a field that is no keyword (its line dropped), or when the input ends.
int rectype(qelfile* fp);
// The record code of a keyword given as n characters, letter case ignored, or
// R_UNKNOWN: the lookup rectype makes (keywords come from reader/grammar.h).
int recordcode(const char* text, size_t n);
int nextrec(qelfile* fp);
int intfield(qelfile* fp, int* value);
int floatfield(qelfile* fp, double* value);
int dlyfield(qelfile* fp, double* min, double* max);
int charfield(qelfile* fp, char* c);
int parmfield(qelfile* fp, char** name, char** value, int* excl);
float getdutycycle(const char* kind, const char* objname, char* value, int* in_ns);

// Starts scanning a file: line 1, not at end; line-tagged messages name its
// lines, and the file by `name` (null: not known), from now on.
void scanner_start(qelfile* fp, const char* name = nullptr);

// Run state (in the run's context, released with it): the list of open
// records, and the kept files. The reset releases every record still open (a
// fatal stop leaves the file being read open) and the kept files.
void reset_scanner();

// --- Conversions shared by the record handlers ---

// Decimal conversion: the longest leading decimal number of the text (optional
// sign, digits with an optional fraction, an optional exponent); 0 when there is
// none. Trailing characters are ignored ("10MHz" gives 10). Null gives 0.
double decval(const char* text);
// Integer conversion: optional sign and leading decimal digits; 0 when there are
// none. Values beyond the int range wrap modulo 2^32 (as a plain digit loop in
// unsigned arithmetic would). Null gives 0.
int intval(const char* text);
// A double stored in a float field: values beyond the float range become
// +/- infinity instead of an undefined conversion.
float tofloat(double value);
// The number check of the typed fields: every character a digit or '.', the
// first one may also be '+' or '-'. The empty text passes.
bool numcheck(const char* text);

}  // namespace torvask
