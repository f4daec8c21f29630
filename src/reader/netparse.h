// Record scanner: fields, record keywords, typed fields and line-tagged messages.
#pragma once
#include <cstddef>

namespace torvask {

// An input netlist held in memory and read with a cursor.
// data[len] is always a NUL sentinel (not part of the input); NUL bytes inside
// the input are dropped by the scanner wherever they occur, exactly like
// carriage returns, so they never reach a field or a message.
struct qelfile {
  char* data;
  size_t len;
  size_t pos;
};

// Reads a whole file (name as held by the program); null when it cannot be opened.
qelfile* qelopen(const char* name);
// An in-memory netlist (copied); for tests and tools.
qelfile* qelfromtext(const char* text, size_t len);
qelfile* qelfromtext(const char* text);
void qelclose(qelfile* fp);

enum rectypes {
  R_ZEBNET = 0, R_PROG, R_PART, R_SYM, R_PIN, R_SETUP, R_PULSE, R_CFG, R_END,
  R_SIG, R_PWR, R_EXT, R_USER, R_EOF, R_MODEL, R_ENDMOD, R_HIER, R_BUS, R_HIERG,
};

extern int linenum;
constexpr int FIELDSIZE = 2048;

char* nextfield(qelfile* fp);
char* lastfield(qelfile* fp);
int rectype(qelfile* fp);
int nextrec(qelfile* fp);
int intfield(qelfile* fp, int* value);
int floatfield(qelfile* fp, double* value);
int dlyfield(qelfile* fp, double* min, double* max);
int charfield(qelfile* fp, char* c);
int parmfield(qelfile* fp, char** name, char** value, int* excl);
float getdutycycle(const char* kind, const char* objname, char* value, int* in_ns);
void plerror(const char* text, int is_error, int code);

// Starts scanning a new file: line 1, not at end.
void scanner_start();
void reset_scanner();

// --- Conversions and message helpers shared by the record handlers ---

// Decimal conversion: the longest leading decimal number of the text (optional
// sign, digits with an optional fraction, an optional exponent); 0 when there is
// none. Trailing characters are ignored ("10MHz" gives 10). Null gives 0. A
// number beyond the double range gives the largest double of its sign.
double decval(const char* text);
// Integer conversion: optional sign and leading decimal digits; 0 when there are
// none. Values beyond the int range wrap modulo 2^32 (as a plain digit loop in
// unsigned arithmetic would). Null gives 0.
int intval(const char* text);
// A double stored in a float field: values beyond the float range become the
// largest float of their sign (never infinity, which would be written as a
// text that does not read back), instead of an undefined conversion.
float tofloat(double value);
// The number check of the typed fields: every character a digit or '.', the
// first one may also be '+' or '-'. The empty text passes.
bool numcheck(const char* text);

// Formats a message into msg like snprintf, but when the result would not fit
// the 2047 characters of msg, the texts of the %s conversions are cut (the
// longest first) so that the whole message, its fixed text and line feeds
// included, fits. Only %s, %c, %d and %% are understood. Returns msg.
char* fitmsg(const char* fmt, ...);

}  // namespace torvask
