// The reader's record loops, one per place, all driven by the grammar table.
#include "reader/grammar.h"

#include "support/diag.h"
#include "support/messages.h"
#include "support/progress.h"

namespace torvask {

namespace {

constexpr int NCODES = [] {
  int n = 0;
  for (const recordrule& r : records)
    if (r.code + 1 > n) n = r.code + 1;
  return n;
}();

static_assert(
    [] {
      bool seen[NCODES] = {};
      for (const recordrule& r : records) {
        if (r.code < 0 || seen[r.code]) return false;
        seen[r.code] = true;
      }
      return true;
    }(),
    "every row of the grammar has a record code of its own");

// (Whether a rule that takes a record has a handler is no constant
// expression under every build's options; the tests see to it.)
static_assert(
    [] {
      for (const recordrule& r : records)
        for (const rule& c : r.at)
          if (c.what != act::reject && c.msg != misplaced::of_place) return false;
      for (const placerule& p : places)
        if (p.misfit == misplaced::of_place) return false;
      return true;
    }(),
    "only a rule that rejects a record has a message, and every place has one");

// The rules by record code and place, each place's message filled in.
struct grammarindex {
  rule cell[NCODES][NPLACES];
  bool known[NCODES];
  constexpr grammarindex() : cell{}, known{} {
    for (const recordrule& r : records) {
      known[r.code] = true;
      for (int p = 0; p < NPLACES; ++p) {
        rule c = r.at[p];
        if (c.what == act::reject && c.msg == misplaced::of_place) c.msg = places[p].misfit;
        cell[r.code][p] = c;
      }
    }
  }
};
constexpr grammarindex byrecord;

void saymisplaced(misplaced m, int code, qelfile* fp) {
  // clang-format off
  switch (m) {
    case misplaced::of_place: break;  // filled in by the index
    case misplaced::e2_zebnet_again: say(msgs::E2_ZEBNET_AGAIN); break;
    case misplaced::e3_endmod_alone: say(msgs::E3_ENDMOD_ALONE); break;
    case misplaced::e4_outside_sym: say(msgs::E4_OUTSIDE_SYM); break;
    case misplaced::e5_in_sym: say(msgs::E5_IN_SYM); break;
    case misplaced::e6_eof_in_sym: say(msgs::E6_EOF_IN_SYM); break;
    case misplaced::e7_in_model: say(msgs::E7_IN_MODEL); break;
    case misplaced::e8_eof_in_model: say(msgs::E8_EOF_IN_MODEL); break;
    case misplaced::bad_rectype: say(msgs::INTERNAL_RECTYPE, code); break;
    case misplaced::model_rectype: say(msgs::INTERNAL_MODEL_RECTYPE, code); break;
  }
  // clang-format on
  if (dropsline(m)) lastfield(fp);
}

}  // namespace

const rule* ruleof(int code, place where) {
  if (code < 0 || code >= NCODES || !byrecord.known[code]) return nullptr;
  return &byrecord.cell[code][static_cast<int>(where)];
}

template <place Where>
bool readgroup(recctx& c) {
  constexpr placerule here = places[static_cast<int>(Where)];
  qelfile* const fp = c.fp;
  for (;;) {
    if (nextrec(fp) == -1) {
      if constexpr (here.needsclose) say(msgs::E9_NO_EOF);
      return false;
    }
    if constexpr (here.polls) chkbreak();
    if constexpr (here.counts) {
      progress_record();
      qelshed(fp);
    }
    const int code = rectype(fp);
    if (code < 0) continue;  // no keyword (already reported), or the input ended
    const rule& r = byrecord.cell[code][static_cast<int>(Where)];
    if (r.what == act::take) [[likely]]
      r.handler(c);
    else if (r.what == act::close)
      return true;
    else
      saymisplaced(r.msg, code, fp);
  }
}

template bool readgroup<place::file>(recctx&);
template bool readgroup<place::sym>(recctx&);
template bool readgroup<place::model>(recctx&);
template bool readgroup<place::modsym>(recctx&);

}  // namespace torvask
