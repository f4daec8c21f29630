#include "common/testutil.h"
#include "driver/error.h"
#include "driver/mainseq.h"

namespace torvask {
namespace {

using test::RunTest;

class VersionTest : public RunTest {};

TEST_F(VersionTest, StampGivesReleaseOrDefault) {
  struct Case {
    const char* stamp;
    const char* want;
  } cases[] = {
      {"Korvane:TORVASK:3.31", "3.31"},
      {"Korvane:TORVASK:", "Beta3.30rk"},
      {"Korvane:TORVASK", "Beta3.30rk"},
      {"a:b:c:d", "c:d"},
  };
  for (const auto& c : cases) {
    setpgm_ver(c.stamp);
    EXPECT_STREQ(pgm_ver, c.want) << c.stamp;
  }
}

TEST_F(VersionTest, BannerLines) {
  setpgm_ver();
  EXPECT_EQ(test::stdout_of(banner),
            "TORVASK Ver. 3.31\nMerges a hierarchy of QEL netlists into one flat netlist.\n");
}

}  // namespace
}  // namespace torvask
