// The powers of ten the text rules scale by, each held once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zeph::formats {

// 10^0 to 10^19, every power of ten a 64-bit whole number holds.
inline constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// 10^0 to 10^22, every power of ten a double holds exactly (5^22 < 2^53 <
// 5^23). Scaling an exactly held integer by one of them is a single correctly
// rounded operation. Up to 10^19 each is its whole number converted; the last
// three are products of exact factors, so every entry is the exact power.
inline constexpr std::array<double, 23> kExactPowersOfTen = [] {
  std::array<double, 23> powers{};
  for (std::size_t i = 0; i < kWholePowersOfTen.size(); ++i) powers[i] = static_cast<double>(kWholePowersOfTen[i]);
  for (std::size_t i = kWholePowersOfTen.size(); i < powers.size(); ++i) powers[i] = powers[i - 1] * 10.0;
  return powers;
}();
static_assert(kExactPowersOfTen[22] == 1e22);

}  // namespace zeph::formats
