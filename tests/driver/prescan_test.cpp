// Whether -f is given, as the command line's letter rules read it.
#include "driver/prescan.h"

#include "common/testutil.h"
#include "driver/cmdline.h"
#include "netlist/netlist.h"
#include "netlist/options.h"
#include "support/aloc.h"

#include <sstream>
#include <string>
#include <vector>

namespace torvask {
namespace {

// An argument vector from a line of words.
struct args {
  std::vector<std::string> words{"torvask"};
  std::vector<char*> argv;
  explicit args(const std::string& line) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
};

bool scan(const std::string& line) {
  args a(line);
  return prescan_tostdout(a.argc(), a.argv.data());
}

class PrescanTest : public test::RunTest {};

TEST_F(PrescanTest, LetterFAsTheCommandLineReadsIt) {
  // `refused`: the command line stops at an error before its end.
  struct Case {
    const char* args;
    bool tostdout;
    bool refused = false;
  } cases[] = {
      {"-f top", true},
      {"top -f", true},
      {"-F top", true},            // the first letter of a group is case-converted
      {"-aF top out", false},      // a later capital is not
      {"-qhf top", true},          // anywhere in a group of plain letters
      {"-fdlib top", true},        // before a value letter
      {"-df top out", false},      // the rest of the group is the directory "f"
      {"-d f top out", false},     // the next argument is the directory "f"
      {"-of.mrg top out", false},  // the report name
      {"-o f top out", false},
      {"-p4f top out", false},  // the part type
      {"-p 4f top out", false},
      {"-d -f top", true, true},  // an option is never a value (-d lacks one)
      {"-adf top out", false},    // a value letter ends the group: its value is "df"
      {"-a -d lib -f top", true},
      {"f top", false},  // file names
      {"- f top", false},
      {"--f top", false},  // a long option, not a group of letters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan(c.args), c.tostdout) << c.args;
    // The command line itself reads the letters the same way (long options
    // are its own business).
    if (std::string(c.args).find("--") != std::string::npos) continue;
    test::newrun();
    network* top = nullptr;
    initnetwork(&top);
    options* opts = alocT<options>();
    args a(c.args);
    int code = 0;
    test::stdout_of(
        [&] { code = test::exit_code_of([&] { parseargs(a.argc(), a.argv.data(), opts, top); }); });
    EXPECT_EQ(code, c.refused ? 1 : -1) << c.args;
    if (!c.refused) {
      EXPECT_EQ(opts->tostdout != 0, c.tostdout) << c.args;
    }
  }
}

}  // namespace
}  // namespace torvask
