#include "output/outbuf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "output/outtest.h"

namespace torvask {
namespace {

using test::render;

TEST(OutbufTest, TwoDecimalsPrintExactlyAsPrintf) {
  const double values[] = {0.0,
                           -0.0,
                           1.5,
                           2.0,
                           0.125,
                           0.375,
                           2.675,
                           1.005,
                           -1.005,
                           0.004999,
                           0.005,
                           -0.004,
                           25.0,
                           1e-9,
                           123456789.125,
                           1e20,
                           -3.14159,
                           9.995,
                           99.999,
                           1e308,
                           std::numeric_limits<double>::denorm_min(),
                           0.1f,
                           3.3f,
                           1.15f,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    char want[512];
    std::snprintf(want, sizeof want, "%.2f", v);
    EXPECT_EQ(render([&](outbuf* o) { o->putf2(v); }), want) << "value " << v;
  }
}

// "%.2f" of each value, one a line, as printf prints it and as the buffer does;
// the first value where they differ fails the test.
void expectprintf(const std::vector<double>& values, const char* what) {
  std::string want;
  char tmp[512];
  for (double v : values) want.append(tmp, std::snprintf(tmp, sizeof tmp, "%.2f\n", v));
  std::string got = render([&](outbuf* o) {
    for (double v : values) {
      o->putf2(v);
      o->putc('\n');
    }
  });
  if (got == want) return;
  std::size_t at = 0;
  std::size_t line = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) {
    if (got[at] == '\n') ++line;
    ++at;
  }
  std::size_t from = want.rfind('\n', at == 0 ? 0 : at - 1);
  from = from == std::string::npos || at == 0 ? 0 : from + 1;
  std::snprintf(tmp, sizeof tmp, "%a", values[line]);
  ADD_FAILURE() << what << ": value " << tmp << " gives \""
                << got.substr(from, got.find('\n', from) - from) << "\" where printf gives \""
                << want.substr(from, want.find('\n', from) - from) << "\"";
}

TEST(OutbufTest, TwoDecimalsMatchPrintfOnMillionsOfValues) {
  std::mt19937_64 rng(20261225);
  const int n = 500000;
  std::vector<double> values;

  // Every bit pattern: all magnitudes, subnormals, infinities, NaNs of both signs.
  for (int i = 0; i < n; ++i) values.push_back(std::bit_cast<double>(rng()));
  expectprintf(values, "double bits");

  // Floats as the records keep them (every value the reader can store).
  values.clear();
  for (int i = 0; i < n; ++i)
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
  expectprintf(values, "float bits");

  // The halves between two printed values and their neighbours: the rounding
  // rule shows only here.
  values.clear();
  for (int i = 0; i < n / 3; ++i) {
    double tie =
        (static_cast<double>(static_cast<std::int64_t>(rng() % 4000000000ULL) - 2000000000) + 0.5) /
        100;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, HUGE_VAL));
    values.push_back(std::nextafter(tie, -HUGE_VAL));
  }
  expectprintf(values, "near halves");

  // Exact ties (eighths: the hundredths end in an exact half) at every size,
  // and values around 1e15, where the short conversion hands over to the
  // general one.
  values.clear();
  for (int i = 0; i < n / 2; ++i) {
    double whole = static_cast<double>(rng() >> (14 + rng() % 50));
    values.push_back(whole + static_cast<double>(2 * (rng() % 4) + 1) / 8);
    values.push_back(-(whole + 0.5));
  }
  for (int i = 0; i < n / 4; ++i) {
    double v = 1e14 * (1.0 + static_cast<double>(rng() % 1000000) / 10000);
    values.push_back(v);
    values.push_back(std::nextafter(1e15, static_cast<double>(i % 2 ? HUGE_VAL : 0.0)));
  }
  expectprintf(values, "ties and the 1e15 border");

  // Plain decimals of every size a netlist may hold, and far beyond.
  values.clear();
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  for (int i = 0; i < n; ++i)
    values.push_back(mant(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 8));
  expectprintf(values, "decimals");

  // Edges: halves of small values, the largest and smallest, both zeros.
  values = {0.005,
            -0.005,
            0.015,
            0.025,
            0.125,
            0.375,
            2.5,
            1.005,
            1e30,
            -1e30,
            1e22,
            1e23,
            -0.0,
            0.0,
            5e-324,
            -5e-324,
            2.2250738585072014e-308,
            1.7976931348623157e308,
            -1.7976931348623157e308,
            4503599627370495.5,
            9007199254740993.0,
            0.994999,
            0.995,
            -0.995,
            99.995,
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN()};
  expectprintf(values, "edges");
}

TEST(OutbufTest, IntegersAndTextsAcrossChunkBoundaries) {
  // A tiny buffer forces every path: texts larger than the buffer, texts that
  // straddle its end, and single characters at its end.
  std::string want;
  std::string got = test::render(
      [&](outbuf* o) {
        outbuf& ob = *o;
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
      },
      64);
  EXPECT_EQ(got, want);
}

TEST(OutbufTest, TextsOfEveryLengthAroundTheShortCopy) {
  // Texts shorter and longer than the one-pass copy, at every place in a
  // buffer a little larger than that copy, and a null text.
  std::string want;
  std::string got = test::render(
      [&](outbuf* o) {
        outbuf& ob = *o;
        for (std::size_t n = 0; n < 3 * outbuf::shortcopy; ++n) {
          std::string text(n, static_cast<char>('a' + n % 26));
          ob.putstr(text.c_str());
          ob.putstr(nullptr);
          ob.putc('|');
          want += text + "|";
        }
      },
      outbuf::shortcopy + 37);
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

// The chunks a stream is handed, each as one write of the stream.
struct chunks {
  std::vector<std::string> got;
  static ssize_t write(void* self, const char* data, std::size_t n) {
    static_cast<chunks*>(self)->got.emplace_back(data, n);
    return static_cast<ssize_t>(n);
  }
};

// The same text cut into puts in every way gives the stream the same chunks:
// full buffers, then what a drain hands on. A buffer made in memory keeps all
// of it, whatever its first size.
TEST(OutbufTest, TheStreamGetsTheSameChunksHoweverTheTextIsPut) {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += "SYM, U" + std::to_string(i * 7919) + ", INV\n";
  const std::size_t cap = 256;
  auto chunked = [&](const std::function<void(outbuf&)>& put) {
    chunks c;
    cookie_io_functions_t io{nullptr, &chunks::write, nullptr, nullptr};
    FILE* f = fopencookie(&c, "w", io);
    std::setvbuf(f, nullptr, _IONBF, 0);
    {
      outbuf ob(f, cap);
      put(ob);
      ob.drain();
    }
    std::fclose(f);
    return c.got;
  };
  const std::vector<std::string> whole =
      chunked([&](outbuf& ob) { ob.put(text.data(), text.size()); });
  ASSERT_EQ(whole.size(), (text.size() + cap - 1) / cap);
  std::string joined;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i + 1 < whole.size()) {
      EXPECT_EQ(whole[i].size(), cap) << "chunk " << i;
    }
    joined += whole[i];
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(chunked([&](outbuf& ob) {
              for (char ch : text) ob.putc(ch);
            }),
            whole);
  for (std::size_t step : {1, 3, 64, 255, 256, 257, 1000}) {
    SCOPED_TRACE(step);
    EXPECT_EQ(chunked([&](outbuf& ob) {
                for (std::size_t at = 0; at < text.size(); at += step)
                  ob.put(text.data() + at, std::min(step, text.size() - at));
              }),
              whole);
  }
  // In memory: nothing is handed on, a drain included.
  outbuf mem(outbuf::inmemory{}, 64);
  for (std::size_t at = 0; at < text.size(); at += 100) {
    mem.put(text.data() + at, std::min<std::size_t>(100, text.size() - at));
    mem.drain();
  }
  mem.putc('!');
  EXPECT_EQ(std::string(mem.data(), mem.pending()), text + "!");
  mem.clear();
  EXPECT_EQ(mem.pending(), 0u);
}

}  // namespace
}  // namespace torvask
