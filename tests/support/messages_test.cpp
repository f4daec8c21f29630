// The message catalogue: the rules its rows keep, that every row is given
// somewhere, and what its printers write where.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "common/testutil.h"
#include "support/diag.h"
#include "support/messages.h"
#include "support/xfn.h"

namespace torvask {
namespace {

bool numbered(msgkind k) { return k != msgkind::PROG && k != msgkind::PLAIN && k != msgkind::CONT; }

bool linetagged(msgkind k) { return k == msgkind::LINEERR || k == msgkind::LINEWARN; }

// The conversions of a format, without the %% pairs.
std::string conversions(const char* fmt) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    std::string one = "%";
    while (*p && !std::strchr("sdcux", *p)) one += *p++;
    if (*p) one += *p;
    out += one;
    if (!*p) break;
  }
  return out;
}

bool endswith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Rules of the rows that the printers and the callers depend on.
TEST(MessageCatalogue, RowsKeepTheRulesOfTheirKind) {
  std::map<int, const msgrow*> first;  // number -> first row printing it
  std::set<std::tuple<int, msgkind, msgroute, std::string>> texts;
  const std::set<int> exitcodes = {DEPENDS, 0, 1, 3, 4, 5, 6, 7, 10};
  for (std::size_t i = 0; i < msgrows; ++i) {
    const msgrow& r = msgtable[i];
    SCOPED_TRACE(r.id);
    EXPECT_EQ(idof(r), static_cast<msgid>(i));

    // A number is printed by the numbered kinds only.
    EXPECT_EQ(r.number > 0, numbered(r.kind) || r.kind == msgkind::CONT);
    if (r.kind == msgkind::UIERR) {
      EXPECT_GT(r.number, 1000);
    }

    // One number, one way of printing it: the same frame, counter and streams
    // wherever it is given (the program gives no number two ways).
    if (numbered(r.kind)) {
      auto [it, fresh] = first.emplace(r.number, &r);
      if (!fresh) {
        EXPECT_EQ(r.kind, it->second->kind) << "as " << it->second->id;
        EXPECT_EQ(r.count, it->second->count) << "as " << it->second->id;
        EXPECT_EQ(r.route, it->second->route) << "as " << it->second->id;
      }
    }

    // No row repeats another (the same text may be printed two ways).
    EXPECT_TRUE(texts.emplace(r.number, r.kind, r.route, r.text).second);

    // A continuation follows the piece it continues, on the same streams; it
    // counts nothing and leaves the buffer to that piece.
    if (r.kind == msgkind::CONT) {
      ASSERT_GT(i, 0u);
      const msgrow& before = msgtable[i - 1];
      EXPECT_EQ(r.number, before.number);
      EXPECT_EQ(r.route, before.route);
      EXPECT_EQ(r.count, msgcount::NOCOUNT);
      EXPECT_EQ(r.buf, msgbuf::DIRECT);
    }

    // Reader messages name their line on the console, are counted, and stay
    // in the buffer, where ERROR 230 repeats the last one.
    if (linetagged(r.kind)) {
      EXPECT_EQ(r.route, msgroute::CONSOLE);
      EXPECT_EQ(r.buf, msgbuf::MSGBUF);
      EXPECT_EQ(r.count, r.kind == msgkind::LINEERR ? msgcount::ERRCNT : msgcount::WARNCNT);
    }
    if (r.kind == msgkind::HEADERR || r.kind == msgkind::HEADWARN) {
      EXPECT_EQ(r.route, msgroute::RPT_CON);
      EXPECT_EQ(r.count, r.kind == msgkind::HEADERR ? msgcount::ERRCNT : msgcount::NOCOUNT);
    }

    // A text composed in the buffer may hold only what the cutting composer
    // understands; any other conversion would read the wrong argument.
    if (r.buf == msgbuf::MSGBUF) {
      const std::string conv = conversions(r.text);
      for (std::size_t k = 0; k < conv.size(); k += 2)
        EXPECT_TRUE(conv.compare(k, 2, "%s") == 0 || conv.compare(k, 2, "%d") == 0 ||
                    conv.compare(k, 2, "%c") == 0)
            << conv;
    }

    // Every message ends its line: itself, through the piece after it, or
    // with a composed text that brings its own line feed.
    const bool continued = i + 1 < msgrows && msgtable[i + 1].kind == msgkind::CONT &&
                           msgtable[i + 1].number == r.number;
    EXPECT_TRUE(endswith(r.text, "\n") || continued || std::string_view(r.text) == "%s");

    // The whole format is the frame and the text.
    EXPECT_TRUE(endswith(r.full, r.text));

    // A counted error always ends the run.
    if (r.count == msgcount::ERRCNT) {
      EXPECT_NE(r.exit, 0);
    }
    EXPECT_TRUE(exitcodes.count(r.exit)) << r.exit;

    // The meaning is one short plain sentence or two.
    const std::string_view m = r.meaning;
    EXPECT_FALSE(m.empty());
    EXPECT_LE(m.size(), 160u) << m;
    EXPECT_TRUE(endswith(m, ".")) << m;
  }
}

TEST(MessageCatalogue, NumbersPrintAsTheirFrameSays) {
  struct {
    msgid id;
    std::string_view printed;  // the start of the whole format
  } cases[] = {
      {msgid::E1_FIELD_LONG, "ERROR %d at line %lld: Field too long."},
      {msgid::W11_INPUT_IGNORED, "WARNING %d at line %lld: Input ignored"},
      {msgid::W31_LOC, "WARNING %d: Invalid LOC"},
      {msgid::E221_RECURSIVE, "ERROR %d:  Filename"},
      {msgid::W285_BINDING_MISMATCH, "Warning %d:\n    Binding mismatch"},
      {msgid::E283_TOO_MANY_NAMES, "ERROR %d:\n    Too many"},
      {msgid::U1002_NOT_FOUND, "UIERR %d: %s cannot be found."},
      {msgid::BREAK, "%s: Break detected."},
      {msgid::HIERID_FULL, "ERROR: More than 1024 nets"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string_view(msgof(c.id).full).substr(0, c.printed.size()), c.printed)
        << msgof(c.id).id;
}

// Every row is given by some part of the program.
TEST(MessageCatalogue, EveryRowIsGivenSomewhere) {
  const char* source = std::getenv("TORVASK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TORVASK_SOURCE_DIR names the source tree";
  std::string code;
  for (const auto& e :
       std::filesystem::recursive_directory_iterator(std::string(source) + "/src")) {
    const auto ext = e.path().extension();
    const auto name = e.path().filename();
    if ((ext == ".cpp" || ext == ".h") && name != "messages.h") code += test::read_file(e.path());
  }
  for (const msgrow& r : msgtable) {
    std::string id = r.id;
    bool used = false;
    for (const char* ns : {"msgs::", "msgid::"}) {
      std::string token = ns + id;
      for (std::size_t at = code.find(token); at != std::string::npos && !used;
           at = code.find(token, at + 1)) {
        const char after = at + token.size() < code.size() ? code[at + token.size()] : ' ';
        used = !(std::isalnum(static_cast<unsigned char>(after)) || after == '_');
      }
    }
    EXPECT_TRUE(used) << r.id << " is given nowhere";
  }
}

// What the printers write, for each place the report can be.
class MessagePrinters : public test::RunTest {};

std::string contents(std::FILE* fp) {
  std::fflush(fp);
  std::rewind(fp);
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
  return out;
}

TEST_F(MessagePrinters, StreamsCountersAndBuffer) {
  const long long line = 42;
  struct Case {
    const char* what;
    std::function<void()> give;
    std::string console;  // standard output
    std::string err;      // standard error
    std::string report;   // the report copy
    int errs;             // errcnt grows by
    int warns;            // warncnt grows by
    bool inbuffer;        // the text is left in msg
  };
  const std::string w285 =
      "Warning 285:\n    Binding mismatch on pin P in symbol U1, file top.qel\n";
  const std::string e220 = "ERROR 220: Can't open file 'cell.qel'\n";
  const std::string abort = "\nAborting due to errors in netlist file.\n";
  const Case cases[] = {
      {"heading warning", [] { say(msgs::W285_BINDING_MISMATCH, "P", "U1", "top.qel"); }, w285, "",
       w285, 0, 0, true},
      {"heading error", [] { say(msgs::E284_OPTION_VALUE, 'd'); },
       "ERROR 284:\n    Improper use of '-d' option.\n", "",
       "ERROR 284:\n    Improper use of '-d' option.\n", 1, 0, true},
      {"line-tagged error", [] { say(msgs::E10_UNKNOWN_RECORD, "FOO"); },
       "ERROR 10 at line 42: Unknown record type 'FOO'. Record ignored.\n", "", "", 1, 0, true},
      {"line-tagged warning", [] { say(msgs::W11_INPUT_IGNORED, " x"); },
       "WARNING 11 at line 42: Input ignored: ' x'.\n", "", "", 0, 1, true},
      {"LOC warning", [] { say(msgs::W31_LOC_DETAIL, "LOC=**", "SYM", "U1", "why"); },
       "WARNING 31: Invalid LOC parameter 'LOC=**'\n\ton SYM 'U1'.\n\twhy\n", "", "", 0, 1, false},
      {"console then report", [] { say(msgs::E220_CANT_OPEN, "cell.qel"); }, e220, "", e220, 0, 0,
       false},
      {"block to both", [] { say(msgs::W260_USER, "X", "U1"); },
       "Warning 260: User parameter 'X' on non-primitive symbol U1 ignored.\n", "",
       "Warning 260: User parameter 'X' on non-primitive symbol U1 ignored.\n", 0, 0, true},
      {"standard error then report", [] { say(msgs::ABORT_TOP); }, "", abort, abort, 0, 0, false},
      {"standard error only", [] { say(msgs::DISK_CHECK, "out.qel"); }, "",
       "Error accessing file out.qel (possible disk full condition).\n", "", 0, 0, false},
      {"program name", [] { say(msgs::BREAK); }, "TORVASK: Break detected.\n", "", "", 0, 0, false},
      {"continuation", [] { say(msgs::W30_MAP_DEFAULT, "PUC"); },
       "\t\tWill use default MAP type 'PUC'.\n", "", "", 0, 0, false},
      {"counted without a number", [] { say(msgs::INTERNAL_MODEL_RECTYPE, 17); },
       "INTERNAL ERROR: Unknown record type 17 in rdmod()\n", "", "", 1, 0, false},
      {"file-name message",
       [] {
         xfn* x = nullptr;
         xfn_make(&x);
         xfn_set(x, "lib");
         ui_showmsg(".mrg", x, UI_ISDIR);
         xfn_free(x);
       },
       "UIERR 1005: lib is a directory, not a file.\n            Specify a filename.\n\n", "", "",
       0, 0, false},
  };
  enum { NONE, FILEREPORT, ONSTDOUT, ONSTDERR };
  for (const Case& c : cases) {
    for (int where : {NONE, FILEREPORT, ONSTDOUT, ONSTDERR}) {
      SCOPED_TRACE(std::string(c.what) + " / report " + std::to_string(where));
      test::RunTest::SetUp();
      setmsgline(&line);
      std::snprintf(msg(), MSGSIZE, "before");
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      rptfp() = where == NONE         ? nullptr
                : where == FILEREPORT ? file
                : where == ONSTDOUT   ? stdout
                                      : stderr;
      std::string err;
      const std::string out = test::stdout_of([&] { err = test::stderr_of(c.give); });
      std::string wantout = c.console, wanterr = c.err;
      // A report on standard output gets its copy there (both copies are the
      // same text, so their order does not show); on standard error none.
      if (where == ONSTDOUT) wantout += c.report;
      EXPECT_EQ(out, wantout);
      EXPECT_EQ(err, wanterr);
      EXPECT_EQ(contents(file), where == FILEREPORT ? c.report : "");
      std::fclose(file);
      EXPECT_EQ(errcnt(), c.errs);
      EXPECT_EQ(warncnt(), c.warns);
      if (c.inbuffer) {
        EXPECT_TRUE(endswith(c.console, msg())) << msg();
      } else {
        EXPECT_STREQ(msg(), "before");
      }
      rptfp() = nullptr;
    }
  }
}

// A text composed in the buffer is cut to fit it, its line end kept; a text
// printed straight is written whole.
TEST_F(MessagePrinters, LongTextsAreCutOnlyInTheBuffer) {
  const std::string name(3000, 'n');
  std::string out =
      test::stdout_of([&] { say(msgs::W285_BINDING_MISMATCH, name.c_str(), "U1", "f"); });
  const std::string head = "Warning 285:\n    ";
  EXPECT_EQ(out.size(), head.size() + MSGSIZE - 1);
  EXPECT_EQ(out.substr(0, head.size() + 24), head + "Binding mismatch on pin ");
  EXPECT_TRUE(endswith(out, "n in symbol U1, file f\n")) << out.substr(out.size() - 40);
  EXPECT_EQ(std::strlen(msg()), static_cast<std::size_t>(MSGSIZE - 1));

  out = test::stdout_of([&] { say(msgs::E220_CANT_OPEN, name.c_str()); });
  EXPECT_EQ(out, "ERROR 220: Can't open file '" + name + "'\n");
}

}  // namespace
}  // namespace torvask
