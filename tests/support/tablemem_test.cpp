#include "support/tablemem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/testutil.h"

namespace torvask {
namespace {

TEST(TableMem, ZeroedWritableAndAligned) {
  // Below, at and above the size of a large page, and not a multiple of it:
  // every byte is zero and can be written, the start suits any object, and
  // big tables start on a large-page boundary.
  const std::size_t large = std::size_t(2) << 20;
  for (std::size_t bytes :
       {std::size_t(1), std::size_t(96), large - 1, large, large + 12, 3 * large + 4096}) {
    for (int round = 0; round < 2; ++round) {  // memory given back and taken again is zero too
      unsigned char* p = static_cast<unsigned char*>(table_zalloc(bytes));
      ASSERT_NE(p, nullptr);
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
      EXPECT_EQ(at % alignof(std::max_align_t), 0u) << bytes;
      if (bytes >= large) {
        EXPECT_EQ(at % large, 0u) << bytes;
      }
      std::size_t nonzero = 0;
      for (std::size_t i = 0; i < bytes; ++i) nonzero += p[i] != 0;
      EXPECT_EQ(nonzero, 0u) << bytes;
      std::memset(p, 0xA5, bytes);
      EXPECT_EQ(p[bytes - 1], 0xA5);
      table_free(p, bytes);
    }
  }
  table_free(nullptr, 100);
}

}  // namespace
}  // namespace torvask
