// The message catalogue: every diagnostic of the program in one table, with
// its number, the frame it is printed in, the counter it raises, the streams
// it goes to and in what order, its exact text and what it means. The rows
// are in messages.def; this header turns them into an id per row, a constant
// table, and one printer per row whose format is the row's own literal, so
// that the compiler checks the arguments of every call:
//
//   say(msgs::E220_CANT_OPEN, name);
//
// A wrong argument is a compile error. The printers themselves are in diag.cpp.
#pragma once
#include <cstddef>
#include <cstdio>

namespace torvask {

// How a message shows its number: the frame printed in front of its text.
enum class msgkind : unsigned char {
  HEADERR,   // "ERROR %d:" on a line of its own, then the text indented by four blanks
  HEADWARN,  // "Warning %d:" on a line of its own, then the text indented by four blanks
  LINEERR,   // "ERROR %d at line %lld: ", the line being read in the current netlist
  LINEWARN,  // "WARNING %d at line %lld: "
  ERR,       // "ERROR %d: "
  WARN,      // "Warning %d: "
  WARNCAPS,  // "WARNING %d: "
  UIERR,     // "UIERR %d: "; composed whole by ui_emsg, shown with an empty line after it
  PROG,      // "%s: " with the program name; no number
  PLAIN,     // no frame and no number
  CONT,      // a further piece of the message of the row before it: no frame; the
             // number is that of the message it continues and is not printed
};

// The counter a message raises.
enum class msgcount : unsigned char { NOCOUNT, ERRCNT, WARNCNT };

// The streams a message goes to, in order. The console is standard output;
// with -f standard output is routed to standard error, so the console copy
// goes there. The report copy goes to the merge report; there is none while
// no report is open, and none when the report is standard error (the console
// copy is already there). A report on standard output gets both copies.
enum class msgroute : unsigned char {
  CONSOLE,  // the console only
  STDERR,   // standard error only
  RPT_CON,  // the report copy, then the console copy
  CON_RPT,  // the console copy, then the report copy
  ERR_RPT,  // standard error, then the report copy
};

// MSGBUF: the text is composed in msg first, its %s texts cut so that the
// whole text fits the buffer; msg keeps it, and ERROR 230 shows the last one.
// Only %s, %d, %c and %% may stand in such a text. DIRECT: the text is
// formatted straight into each stream, however long; msg is left alone.
enum class msgbuf : unsigned char { MSGBUF, DIRECT };

// The exit column: 0 when the run goes on and the exit code stays as it is;
// otherwise the exit code the message leads to, at once or, for a counted
// error in a netlist, once that file has been read. DEPENDS: it depends on
// where the message is given; the meaning says how.
constexpr int DEPENDS = -1;

// Frames as printf formats; the printer gives the number (and the line or the
// program name) as the first arguments.
#define MSGFRAME_HEADERR "ERROR %d:\n    "
#define MSGFRAME_HEADWARN "Warning %d:\n    "
#define MSGFRAME_LINEERR "ERROR %d at line %lld: "
#define MSGFRAME_LINEWARN "WARNING %d at line %lld: "
#define MSGFRAME_ERR "ERROR %d: "
#define MSGFRAME_WARN "Warning %d: "
#define MSGFRAME_WARNCAPS "WARNING %d: "
#define MSGFRAME_UIERR "UIERR %d: "
#define MSGFRAME_PROG "%s: "
#define MSGFRAME_PLAIN ""
#define MSGFRAME_CONT ""

// What the manual's DIAGNOSTICS section says of a row besides its text and its
// meaning (tests/docs/gen_diagnostics.cpp writes the section from the table).
// A row gives the ones it needs by name, in this order, after its meaning:
//   .values = "keyword", .action = "Check the spelling of the keyword."
// The texts are plain sentences; {name} is a name in italics.
struct msgdoc {
  // A name for each value the text fills in, in order, separated by blanks;
  // the manual shows the name in italics. "=x" shows the value x itself, for
  // a value that is always the same ("=PUC"). The frame's values (number,
  // line, program name) are not listed.
  const char* values = "";
  const char* detail = "";  // more explanation, shown after the meaning
  // What the message does to the run. Left out, it follows from the counter
  // and the exit column: a counted reader error (exit 7), a counted warning, a
  // warning, or a message that leaves the run going; a row that stops the run
  // in any other way says how, with its exit status.
  const char* effect = "";
  const char* action = "";  // what the user can do about it
};

struct msgrow {
  const char* id;       // the row's id as written in the table
  int number;           // the number printed, 0 for none (a CONT row: its message's)
  msgkind kind;         // the frame
  msgcount count;       // the counter raised
  msgroute route;       // the streams, in order
  msgbuf buf;           // composed in msg, or printed straight
  int exit;             // the exit code it leads to (see DEPENDS)
  const char* text;     // the format of the text after the frame
  const char* full;     // frame and text: the whole message as one format
  const char* meaning;  // what it means
  msgdoc doc;           // the rest of its manual entry
};

// The row ids; an id written twice is a repeated enumerator, so the build fails.
enum class msgid : unsigned short {
#define MSGROW(ID, ...) ID,
#include "support/messages.def"
#undef MSGROW
};

inline constexpr msgrow msgtable[] = {
#define MSGROW(ID, NUM, KIND, COUNT, ROUTE, BUF, EXIT, TEXT, MEANING, ...)          \
  {#ID,  NUM,  msgkind::KIND,        msgcount::COUNT, msgroute::ROUTE, msgbuf::BUF, \
   EXIT, TEXT, MSGFRAME_##KIND TEXT, MEANING,         {__VA_ARGS__}},
#include "support/messages.def"
#undef MSGROW
};

constexpr std::size_t msgrows = sizeof msgtable / sizeof msgtable[0];

constexpr const msgrow& msgof(msgid id) { return msgtable[static_cast<std::size_t>(id)]; }

constexpr msgid idof(const msgrow& row) { return static_cast<msgid>(&row - msgtable); }

// The row of a printed number and kind, or null.
const msgrow* findmsg(msgkind kind, int number);

// One tag per row, so that each row has printers of its own.
template <msgid I>
struct msgtag {};

namespace msgs {
#define MSGROW(ID, ...) inline constexpr msgtag<msgid::ID> ID{};
#include "support/messages.def"
#undef MSGROW
}  // namespace msgs

// Composes, frames, routes and counts a message as its row says (`fmt` is the
// row's text).
void sendmsg(msgid id, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints a text already composed for the row and counts it as the row says:
// under the row's frame, or as it is when it carries the frame itself (a
// UIERR text composed by ui_emsg).
void sendtext(msgid id, const char* text, bool framed = true);

// The printers of each row: say() prints the message; msgformat() formats the
// whole message, frame included, into a buffer like snprintf (the caller gives
// the frame's values first).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wformat"
#define MSGROW(ID, NUM, KIND, COUNT, ROUTE, BUF, EXIT, TEXT, ...)                \
  template <class... A>                                                          \
  inline void say(msgtag<msgid::ID>, A... a) {                                   \
    sendmsg(msgid::ID, TEXT, a...);                                              \
  }                                                                              \
  template <class... A>                                                          \
  inline int msgformat(msgtag<msgid::ID>, char* buf, std::size_t size, A... a) { \
    return std::snprintf(buf, size, MSGFRAME_##KIND TEXT, a...);                 \
  }
#include "support/messages.def"
#undef MSGROW
#pragma GCC diagnostic pop

}  // namespace torvask
