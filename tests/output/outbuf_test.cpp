#include "output/outbuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "output/outtest.h"

namespace torvask {
namespace {

using test::render;

TEST(OutbufTest, TwoDecimalsPrintExactlyAsPrintf) {
  const double values[] = {0.0,     -0.0,    1.5,      2.0,        0.125,   0.375,  2.675,
                           1.005,   -1.005,  0.004999, 0.005,      -0.004,  25.0,   1e-9,
                           123456789.125,    1e20,     -3.14159,   9.995,   99.999, 1e308,
                           std::numeric_limits<double>::denorm_min(), 0.1f, 3.3f, 1.15f,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    char want[512];
    std::snprintf(want, sizeof want, "%.2f", v);
    EXPECT_EQ(render([&](outbuf* o) { o->putf2(v); }), want) << "value " << v;
  }
}

TEST(OutbufTest, IntegersAndTextsAcrossChunkBoundaries) {
  // A tiny buffer forces every path: texts larger than the buffer, texts that
  // straddle its end, and single characters at its end.
  std::string want;
  std::string got = [&] {
    char* data = nullptr;
    std::size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    {
      outbuf ob(f, 64);
      std::string big(200, 'x');
      for (int i = 0; i < 50; ++i) {
        ob.put("PIN, A, I, n");
        ob.putint(i - 25);
        ob.putc('\n');
        want += "PIN, A, I, n" + std::to_string(i - 25) + "\n";
        if (i % 10 == 0) {
          ob.put(big.c_str());
          want += big;
        }
      }
      ob.put(nullptr);
      ob.putint(-2147483648L);
      want += "-2147483648";
      ob.drain();
    }
    std::fclose(f);
    std::string s(data, size);
    std::free(data);
    return s;
  }();
  EXPECT_EQ(got, want);
}

TEST(OutbufTest, WriteErrorShowsOnTheStream) {
  FILE* f = std::fopen("/dev/full", "w");
  ASSERT_NE(f, nullptr);
  std::setvbuf(f, nullptr, _IONBF, 0);
  outbuf ob(f);
  ob.put("EOF\n");
  EXPECT_FALSE(std::ferror(f));  // nothing reached the stream yet
  ob.drain();
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
}

}  // namespace
}  // namespace torvask
