// Record scanner: fields, record keywords, typed fields and line-tagged messages.
#pragma once
#include <cstddef>

namespace torvask {

// An input netlist held in memory and read with a cursor.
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

}  // namespace torvask
