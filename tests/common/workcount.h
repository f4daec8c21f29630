// Measures of the work a piece of code does that do not depend on the speed
// or the load of the machine: the name comparisons it makes (calls of
// fstrcmp, the comparison behind every name look-up and ordered insertion)
// and the memory it asks of operator new (calls and bytes). Two runs of the
// same code on the same input give the same figures on any machine, so the
// growth of a figure between an input and one k times as large shows whether
// the code is linear or worse.
//
// Only the test binaries that link common/workcount.cpp have these counters;
// it replaces the global operator new and puts a counting front on fstrcmp
// (the product's own code, compiled there under another name).
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>

namespace torvask::test {

struct workcount {
  std::uint64_t compares = 0;  // fstrcmp calls
  std::uint64_t news = 0;      // operator new calls
  std::uint64_t bytes = 0;     // bytes asked of operator new
};

// The figures for everything fn does.
workcount work_of(const std::function<void()>& fn);

inline std::ostream& operator<<(std::ostream& os, const workcount& w) {
  return os << w.compares << " comparisons, " << w.news << " allocations of " << w.bytes
            << " bytes";
}

}  // namespace torvask::test
