// The letter-case folding of names: 'A'..'Z' weigh as 'a'..'z', every other
// byte as itself.
#pragma once

namespace torvask {

struct fold_table {
  unsigned char w[256];
  constexpr fold_table() : w() {
    for (int i = 0; i < 256; ++i) w[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  }
  constexpr unsigned char operator[](unsigned char c) const { return w[c]; }
};

inline constexpr fold_table fold_weight{};

}  // namespace torvask
