#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/testutil.h"
#include "support/aloc.h"
#include "support/context.h"
#include "support/guard.h"

namespace torvask {
namespace {

class AlocTest : public test::RunTest {
 protected:
  void SetUp() override {
    unsetenv("ALOC_CHECK");
    unsetenv("XMEM_CHECK");
    RunTest::SetUp();
  }
  void TearDown() override {
    unsetenv("ALOC_CHECK");
    unsetenv("XMEM_CHECK");
    RunTest::TearDown();
  }
  static void check_on(const char* var) {
    setenv(var, "", 1);
    test::newrun();  // the mode is read at the first call of a run
  }
};

std::string addr(void* data) {
  char buf[32];
  std::snprintf(
      buf, sizeof buf, "%08lx",
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(guard_header_of(data))));
  return buf;
}

bool all_zero(const void* p, std::size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST_F(AlocTest, ZeroFilledDistinctAndAligned) {
  for (const char* mode : {"normal", "check"}) {
    if (std::strcmp(mode, "check") == 0) check_on("ALOC_CHECK");
    unsigned char* one = static_cast<unsigned char*>(aloc(0, 10));
    ASSERT_NE(one, nullptr) << mode;
    EXPECT_EQ(*one, 0) << mode;
    char* text = static_cast<char*>(aloc(3, 1));
    double* d = static_cast<double*>(aloc(5, sizeof(double)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % alignof(double), 0u) << mode;
    EXPECT_TRUE(all_zero(d, 5 * sizeof(double))) << mode;
    aloc(1, 1);                    // leaves the next free byte unaligned
    void* bytes = aloc(3 * 8, 1);  // a record asked for as plain bytes
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 8, 0u) << mode;
    std::memset(text, 'x', 3);
    std::memset(d, 0xFF, 5 * sizeof(double));
    char* big = static_cast<char*>(aloc(3u << 20, 1));  // larger than a chunk
    EXPECT_TRUE(all_zero(big, 3u << 20)) << mode;
    EXPECT_TRUE(all_zero(aloc(100, 24), 2400)) << mode;
    EXPECT_EQ(std::string(text, 3), "xxx") << mode;
  }
}

// A run that takes far more than its first chunks keeps getting zeroed,
// aligned and distinct memory (the later chunks are mapped on their own), and
// a new run starts from nothing.
TEST_F(AlocTest, ALargeRunKeepsZeroedDistinctRecords) {
  constexpr std::size_t records = 1500000;  // 48 MiB of 32-byte records
  for (int run = 0; run < 4; ++run) {
    aloc_feed(run < 2 ? 0 : 2);  // the later chunks made on the calling thread, then ahead
    std::uint64_t* prev = nullptr;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < records; ++i) {
      auto* r = static_cast<std::uint64_t*>(aloc(4, sizeof(std::uint64_t)));
      if (r[0] || r[1] || r[2] || r[3] || reinterpret_cast<std::uintptr_t>(r) % 16 != 0) ++bad;
      if (prev && r < prev + 4 && r + 4 > prev) ++bad;  // overlaps the record before
      r[0] = r[1] = r[2] = r[3] = ~std::uint64_t(0);
      prev = r;
    }
    EXPECT_EQ(bad, 0u) << "run " << run;
    test::newrun();
  }
}

TEST_F(AlocTest, OutOfMemoryEndsWithCode3) {
  std::string out;
  int code = -1;
  // The product needs 64 bits; in 32 bits it would wrap to 1 and the request would wrongly
  // succeed.
  out = test::stdout_of([&] { code = test::exit_code_of([] { aloc(0xFFFFFFFFu, 0xFFFFFFFFu); }); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out,
            "TORVASK: Out of memory. Needed 4294967295 objects of 4294967295 bytes\n"
            "TORVASK: You do not have enough memory correctly installed to perform the\n"
            "TORVASK: current operation.  Refer to the TORVASK Installation Guide.\n");
}

TEST_F(AlocTest, CheckModeReportsByteWrittenPastBlock) {
  check_on("ALOC_CHECK");
  unsigned char* p = static_cast<unsigned char*>(aloc(4, 1));
  // The block has 4 bytes, so p[4] is the first byte past it and is reported as i 0; p[7] below is
  // i 3. The next aloc call finds the damage.
  p[4] = 0x41;
  std::string want = "TORVASK: aloc: HEAP ERROR: el " + addr(p) + " size 4 i 0 0x41\n";
  EXPECT_EQ(test::stdout_of([] { aloc(1, 1); }), want);
  // Checking goes on after a report: every damaged byte of every block.
  p[7] = 0x00;
  EXPECT_EQ(test::stdout_of([] { aloc_check_list("t"); }),
            "TORVASK: t: HEAP ERROR: el " + addr(p) + " size 4 i 0 0x41\n" +
                "TORVASK: t: HEAP ERROR: el " + addr(p) + " size 4 i 3 0x00\n");
  // Releasing the damaged block reports it on its own, then in the list walk.
  EXPECT_EQ(test::stdout_of([&] { xfree(p); }),
            "TORVASK: xfree: node: HEAP ERROR: el " + addr(p) + " size 4 i 0 0x41\n" +
                "TORVASK: xfree: node: HEAP ERROR: el " + addr(p) + " size 4 i 3 0x00\n" +
                "TORVASK: xfree: list: HEAP ERROR: el " + addr(p) + " size 4 i 0 0x41\n" +
                "TORVASK: xfree: list: HEAP ERROR: el " + addr(p) + " size 4 i 3 0x00\n");
  // The released block has left the list, so its damage is not reported again.
  EXPECT_EQ(test::stdout_of([] { aloc(1, 1); }), "");
}

TEST_F(AlocTest, CheckModeDoubleReleaseIsNotFound) {
  check_on("ALOC_CHECK");
  void* a = aloc(8, 1);
  void* b = aloc(8, 1);
  // The address is taken while the block is still live.
  std::string where = addr(a);
  EXPECT_EQ(test::stdout_of([&] { xfree(a); }), "");
  EXPECT_EQ(test::stdout_of([&] { xfree(a); }),
            "TORVASK: xfree: HEAP ERROR: p " + where + " not found\n");
  EXPECT_EQ(test::stdout_of([&] { xfree(nullptr); }), "");
  EXPECT_EQ(test::stdout_of([&] { xfree(b); }), "");
}

TEST_F(AlocTest, ModeIsReadAtFirstCallOfTheRun) {
  aloc(1, 1);
  setenv("ALOC_CHECK", "", 1);
  unsigned char* p = static_cast<unsigned char*>(aloc(16, 1));
  EXPECT_EQ(test::stdout_of([&] {
              xfree(p);
              xfree(p);
            }),
            "");  // still normal mode
  test::newrun();
  p = static_cast<unsigned char*>(aloc(16, 1));
  xfree(p);
  EXPECT_NE(test::stdout_of([&] { xfree(p); }), "");
}

TEST_F(AlocTest, XmemNullWithoutMessageAndFatalOnDemand) {
  // Starting from a non-null value shows that a failed xrmem stores null itself.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(test::stderr_of([&] { xrmem(&p, 0xFFFFFFFFu, 0xFFFFFFFFu); }), "");
  EXPECT_EQ(p, nullptr);
  int code = -1;
  std::string err = test::stderr_of(
      [&] { code = test::exit_code_of([&] { xdmem(&p, 0xFFFFFFFFu, 0xFFFFFFFFu); }); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(err, "TORVASK: Out of memory.\n");
  xrmem(&p, 0, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*static_cast<unsigned char*>(p), 0);
  xfmem(p);
  xfmem(nullptr);
}

TEST_F(AlocTest, XmemCheckModeWritesToStderr) {
  check_on("XMEM_CHECK");
  void* p;
  xdmem(&p, 4, 1);
  static_cast<unsigned char*>(p)[5] = 0x7F;
  std::string where = addr(p);
  std::string out;
  std::string err = test::stderr_of([&] {
    out = test::stdout_of([] {
      void* q;
      xrmem(&q, 1, 1);
    });
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "xrmem: HEAP ERROR: el " + where + " size 4 i 1 0x7f\n");
  static_cast<unsigned char*>(p)[5] = 0xEE;
  EXPECT_EQ(test::stderr_of([&] { xfmem(p); }), "");
  EXPECT_EQ(test::stderr_of([&] { xfmem(p); }), "xfmem: HEAP ERROR: p " + where + " not found\n");
  // The two families are independent.
  void* r = aloc(4, 1);
  EXPECT_EQ(test::stdout_of([&] {
              xfree(r);
              xfree(r);
            }),
            "");
}

// Runs alive at once each read the environment at their own first call and
// check only their own blocks; a run that ends frees its blocks without a
// report, whatever their state, and leaves the others' alone.
TEST_F(AlocTest, EachRunHasItsOwnModeAndBlocks) {
  check_on("ALOC_CHECK");
  check_on("XMEM_CHECK");
  unsigned char* mine = static_cast<unsigned char*>(aloc(4, 1));
  void* myname;
  xdmem(&myname, 4, 1);
  unsetenv("ALOC_CHECK");
  unsetenv("XMEM_CHECK");
  {
    context other;
    usecontext use(other);
    mine[4] = 0x41;  // damage in the first run is not the other's to report
    void* theirs = aloc(4, 1);
    void* name;
    std::string out, err;
    err = test::stderr_of([&] {
      out = test::stdout_of([&] {
        aloc_check_list("t");
        xfree(theirs);
        xfree(theirs);  // normal mode: releases nothing, checks nothing
        xrmem(&name, 1, 1);
        xmem_check_list("t");
        xfmem(name);
      });
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(test::stdout_of([] { aloc_check_list("t"); }),
            "TORVASK: t: HEAP ERROR: el " + addr(mine) + " size 4 i 0 0x41\n");
  mine[4] = GUARD_BYTE;
  const std::string where = addr(myname);
  EXPECT_EQ(test::stderr_of([&] {
              xfmem(myname);
              xfmem(myname);
            }),
            "xfmem: HEAP ERROR: p " + where + " not found\n");
  {
    // A run in check mode that ends holding damaged blocks.
    setenv("ALOC_CHECK", "", 1);
    setenv("XMEM_CHECK", "", 1);
    std::string out = test::stdout_of([] {
      context other;
      usecontext use(other);
      static_cast<unsigned char*>(aloc(8, 1))[8] = 0;
      void* name;
      xdmem(&name, 8, 1);
      static_cast<unsigned char*>(name)[8] = 0;
    });
    EXPECT_EQ(out, "");
  }
  EXPECT_EQ(test::stdout_of([] { aloc_check_list("t"); }), "");
}

}  // namespace
}  // namespace torvask
