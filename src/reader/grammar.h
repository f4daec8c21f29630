// The record grammar of a netlist: one row per record keyword, with its record
// code and what the record does in each place a record can stand in. The
// scanner's keyword lookup (netparse.cpp) and the reader's record loops
// (grammar.cpp) are both made from this table, and from nothing else.
//
// A new record is a code in rectypes (netparse.h), a row in `records` below
// and its handler (a reader/rd*.cpp file, declared in handlers.h). The lookup
// derives its hash, its length bounds and its checks from the rows at compile
// time; the loops need no change.
#pragma once

#include <cstddef>

#include "reader/handlers.h"
#include "reader/netparse.h"

namespace torvask {

// The places a record can stand in; each is read by a loop of its own.
enum class place : unsigned char {
  file,    // the file level
  sym,     // inside a SYM group
  model,   // inside a MODEL group, between its symbols
  modsym,  // inside the group of a symbol of a MODEL group
};
constexpr int NPLACES = 4;

// What a record handler gets: the file, the network read, and the groups open
// around the record (null outside them).
struct recctx {
  qelfile* fp;
  network* net;
  sym* s;     // the SYM group, or the symbol whose MODEL group is read
  modsym* m;  // the model symbol whose group is read
};

// The messages for a record out of place. Those of ERRORs 2, 4, 5 and 7
// drop the rest of the line too; the others leave it to the next record
// search (which quotes it in WARNING 11).
enum class misplaced : unsigned char {
  of_place,         // the message of the place (`places` below)
  e2_zebnet_again,  // ERROR 2
  e3_endmod_alone,  // ERROR 3
  e4_outside_sym,   // ERROR 4
  e5_in_sym,        // ERROR 5
  e6_eof_in_sym,    // ERROR 6
  e7_in_model,      // ERROR 7
  e8_eof_in_model,  // ERROR 8
  bad_rectype,      // "INTERNAL ERROR: Bad rectype N in netread()", not counted
  model_rectype,    // "INTERNAL ERROR: Unknown record type N in rdmod()", counted
};

constexpr bool dropsline(misplaced m) {
  return m == misplaced::e2_zebnet_again || m == misplaced::e4_outside_sym ||
         m == misplaced::e5_in_sym || m == misplaced::e7_in_model;
}

// What a record does in one place.
enum class act : unsigned char {
  reject,  // a message (misplaced)
  take,    // its handler reads it
  close,   // it closes the group (at the file level: the file)
};

struct rule {
  act what;
  void (*handler)(recctx&);  // take
  misplaced msg;             // reject
};

constexpr rule take(void (*handler)(recctx&)) { return {act::take, handler, misplaced::of_place}; }
constexpr rule refuse(misplaced msg) { return {act::reject, nullptr, msg}; }
constexpr rule closes{act::close, nullptr, misplaced::of_place};
// Cannot stand there: the message of the place.
constexpr rule misfit{act::reject, nullptr, misplaced::of_place};

struct recordrule {
  const char* word;  // upper case; the input's letter case is ignored
  rectypes code;
  rule at[NPLACES];  // by place
};

// What each loop does besides the records.
struct placerule {
  misplaced misfit;  // the message for a record that cannot stand there
  bool polls;        // a break is polled before each record
  bool counts;       // each record counts for the progress report, and the
                     // scanned text is given back as it goes (the file level)
  bool needsclose;   // ERROR 9 when the input ends before the closing record
};

inline constexpr placerule places[NPLACES] = {
    {misplaced::e4_outside_sym, true, true, true},    // file
    {misplaced::e5_in_sym, true, false, false},       // sym
    {misplaced::e4_outside_sym, false, false, true},  // model
    {misplaced::e7_in_model, false, false, false},    // modsym
};

// The handlers as the loops call them.
namespace on {
inline void prog(recctx& c) { rdprog(c.fp, c.net); }
inline void part(recctx& c) { rdpart(c.fp, c.net); }
inline void symgroup(recctx& c) { rdsym(c.fp, c.net); }
inline void modelsym(recctx& c) { rdmodsym(c.fp, c.net, c.s); }
inline void pinrec(recctx& c) { rdpin(c.fp, c.net, c.s); }
inline void modelpin(recctx& c) { rdmodpin(c.fp, c.net, c.m, c.s); }
inline void setuprec(recctx& c) { rdsetup(c.fp, c.s, nullptr); }
inline void modelsetup(recctx& c) { rdsetup(c.fp, nullptr, c.m); }
inline void pulserec(recctx& c) { rdpulse(c.fp, c.s, nullptr); }
inline void modelpulse(recctx& c) { rdpulse(c.fp, nullptr, c.m); }
inline void cfgrec(recctx& c) { rdcfg(c.fp, c.s); }
inline void sigrec(recctx& c) { rdsig(c.fp, c.net); }
inline void pwrrec(recctx& c) { rdpwr(c.fp, c.net); }
inline void extrec(recctx& c) { rdext(c.fp, c.net); }
inline void userrec(recctx& c) { rduser(c.fp, c.net); }
inline void modelgroup(recctx& c) { rdmod(c.fp, c.net, c.s); }
inline void busrec(recctx& c) { rdbus(c.fp, c.net); }
inline void hiergrec(recctx& c) { rdhierg(c.fp, c.net); }
// A HIER record (an earlier merge's) is passed over.
inline void skipline(recctx& c) { lastfield(c.fp); }
}  // namespace on

// clang-format off
inline constexpr recordrule records[] = {
  // keyword   code       file level                          SYM group                           MODEL group                       model symbol group
  {"ZEBNET", R_ZEBNET,  {refuse(misplaced::e2_zebnet_again), misfit,                             misfit,                           misfit}},
  {"PROG",   R_PROG,    {take(on::prog),                     misfit,                             misfit,                           misfit}},
  {"PART",   R_PART,    {take(on::part),                     misfit,                             misfit,                           misfit}},
  {"SYM",    R_SYM,     {take(on::symgroup),                 misfit,                             take(on::modelsym),               misfit}},
  {"PIN",    R_PIN,     {misfit,                             take(on::pinrec),                   misfit,                           take(on::modelpin)}},
  {"SETUP",  R_SETUP,   {misfit,                             take(on::setuprec),                 misfit,                           take(on::modelsetup)}},
  {"PULSE",  R_PULSE,   {misfit,                             take(on::pulserec),                 misfit,                           take(on::modelpulse)}},
  {"CFG",    R_CFG,     {misfit,                             take(on::cfgrec),                   misfit,                           misfit}},
  {"END",    R_END,     {misfit,                             closes,                             misfit,                           closes}},
  {"SIG",    R_SIG,     {take(on::sigrec),                   misfit,                             misfit,                           misfit}},
  {"PWR",    R_PWR,     {take(on::pwrrec),                   take(on::pwrrec),                   take(on::pwrrec),                 take(on::pwrrec)}},
  {"EXT",    R_EXT,     {take(on::extrec),                   misfit,                             misfit,                           misfit}},
  {"USER",   R_USER,    {take(on::userrec),                  take(on::userrec),                  take(on::userrec),                take(on::userrec)}},
  {"EOF",    R_EOF,     {closes,                             refuse(misplaced::e6_eof_in_sym),   closes,                           refuse(misplaced::e8_eof_in_model)}},
  {"MODEL",  R_MODEL,   {misfit,                             take(on::modelgroup),               closes,                           misfit}},
  {"ENDMOD", R_ENDMOD,  {misfit,                             refuse(misplaced::e3_endmod_alone), closes,                           misfit}},
  {"HIER",   R_HIER,    {take(on::skipline),                 refuse(misplaced::bad_rectype),     take(on::skipline),               refuse(misplaced::bad_rectype)}},
  {"BUS",    R_BUS,     {take(on::busrec),                   refuse(misplaced::bad_rectype),     refuse(misplaced::model_rectype), refuse(misplaced::bad_rectype)}},
  {"HIERG",  R_HIERG,   {take(on::hiergrec),                 misfit,                             misfit,                           misfit}},
};
// clang-format on

constexpr std::size_t NRECORDS = sizeof records / sizeof records[0];

// The rule of a record code in a place, the place's message filled in; null
// for a code of no row.
const rule* ruleof(int code, place where);

// Reads the records of a place up to the one that closes it: true then; false
// when the input ends first (after ERROR 9 where the place needs its close).
template <place Where>
bool readgroup(recctx& c);

}  // namespace torvask
