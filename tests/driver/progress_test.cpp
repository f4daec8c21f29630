// The phase lines of --progress on standard error, and the live count that a
// terminal gets besides them.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "driver/wholerun.h"

namespace torvask {
namespace {

const std::regex kPhase("torvask: phase ([a-z]+) ([0-9]+\\.[0-9]{3}) s, peak ([0-9]+) KiB");

struct phaseline {
  std::string name;
  long kib;
};

// The phase lines of a stream; any other line is kept in `rest`.
std::vector<phaseline> phases(const std::string& text, std::string* rest) {
  std::vector<phaseline> out;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = text.substr(at, nl - at);
    std::smatch m;
    if (std::regex_match(line, m, kPhase))
      out.push_back({m[1], std::stol(m[3])});
    else
      *rest += line + "\n";
  }
  *rest += text.substr(at);
  return out;
}

class Progress : public test::RunTest {};

TEST_F(Progress, ALineForEachPhaseReachedInOrder) {
  const std::vector<std::string> all = {"read",    "subnets", "ids",   "locations", "checks",
                                        "binding", "names",   "write", "report"};
  struct {
    const char* fixture;
    std::vector<std::string> args;
    std::size_t reached;  // phases that ended
  } cases[] = {
      {"example", {"top", "out"}, all.size()},
      {"flat_stdout", {"-f", "design"}, all.size()},
      {"errors_in_a_sub_netlist", {"top", "out"}, 1},
      {"reader_errors", {"top", "out"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string dir = test::casecopy(c.fixture);
    std::vector<std::string> args = c.args;
    args.push_back("--progress");
    const test::runresult r = test::runin(dir, args);
    std::string rest;
    const std::vector<phaseline> got = phases(r.err, &rest);
    ASSERT_EQ(got.size(), c.reached) << r.err;
    long peak = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, all[i]);
      EXPECT_GE(got[i].kib, peak);  // a peak never falls
      EXPECT_GT(got[i].kib, 0);
      peak = got[i].kib;
    }
    EXPECT_EQ(r.out.find("torvask: phase"), std::string::npos);
  }
}

// On a terminal the count of files and records read is drawn in place and
// taken off again before the next line.
TEST_F(Progress, ATerminalGetsALiveCountClearedBeforeEachLine) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  // Standard error is the terminal itself here, not a capture.
  const std::string dir = test::casecopy("example");
  std::string args[] = {"torvask", "top", "out", "--progress"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  test::newrun();
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(slave, 2);
  int rc = -1;
  test::stdout_of([&] { rc = runprogram(4, argv); });
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(slave);
  std::filesystem::current_path(here);
  ASSERT_EQ(rc, 0);

  std::string tty;
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
    tty.append(buf, static_cast<std::size_t>(n));
  close(master);

  // The first file opened draws the count; it is wiped with blanks of its
  // own width before the phase line is written.
  const std::regex live(
      "torvask: read ([0-9]+) files, ([0-9]+) records\r( +)\rtorvask: phase read ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(tty, m, live)) << tty;
  EXPECT_EQ(m[3].length(),
            m[0].length() - m[3].length() - std::string("\r\rtorvask: phase read ").size());
  // Once every live line is taken off, the phase lines remain, one a line.
  const std::string cleared = std::regex_replace(tty, std::regex("torvask: read [^\r]*\r +\r"), "");
  std::string rest;
  EXPECT_EQ(phases(cleared, &rest).size(), 9u);
  EXPECT_EQ(rest, "");
}

}  // namespace
}  // namespace torvask
