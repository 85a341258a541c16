// Decimal digits of whole numbers, written backwards from the end of a text.
// Two digits at a time: that halves the chain of divisions each digit waits
// on, and most numbers in a line are below a hundred.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/powers_of_ten.h"

namespace zeph::formats {

// "00" to "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the two digits of `pair` (below 100) at `at`.
inline void putPair(char* at, std::uint64_t pair) {
  at[0] = kDigitPairs[2 * pair];
  at[1] = kDigitPairs[2 * pair + 1];
}

// Whether all decimal digits of `value` (zero has one) fit in `columns`
// columns: below 10^columns. A comparison, with no digit counted.
inline bool digitsFit(std::uint64_t value, std::size_t columns) {
  return columns != 0 && (columns >= kWholePowersOfTen.size() || value < kWholePowersOfTen[columns]);
}

// Writes all decimal digits of `value`, at least one, backwards ending at
// `at`; returns the first.
inline char* allDigits(std::uint64_t value, char* at) {
  for (; value >= 100; value /= 100) putPair(at -= 2, value % 100);
  if (value >= 10) {
    putPair(at -= 2, value);
  } else {
    *--at = static_cast<char>('0' + value);
  }
  return at;
}

// Writes the last `count` decimal digits of `value`, leading zeros included,
// backwards ending at `at`, and moves `at` to the first; returns what is left
// of the value above them.
inline std::uint64_t takeLowDigits(std::uint64_t value, int count, char*& at) {
  for (; count >= 2; count -= 2, value /= 100) putPair(at -= 2, value % 100);
  if (count == 1) {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return value;
}

}  // namespace zeph::formats
