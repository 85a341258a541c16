// Decimal digits of whole numbers, written backwards from the end of a text.
// Two digits at a time: that halves the chain of divisions each digit waits
// on, and most numbers in a line are below a hundred.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/powers_of_ten.h"
#include "formats/text_words.h"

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
constexpr void putPair(char* at, std::uint64_t pair) {
  at[0] = kDigitPairs[2 * pair];
  at[1] = kDigitPairs[2 * pair + 1];
}

// The last two columns of a whole number below 100 as a field shows it:
// "  " for zero, which an Integer field leaves blank, " 1" to " 9", then
// "10" to "99". The pairs above with their leading zeros blanked, so a small
// value is one two-byte store, whichever it is.
inline constexpr std::array<char, 200> kSmallNumberTexts = [] {
  std::array<char, 200> texts = kDigitPairs;
  for (std::size_t i = 0; i < 10; ++i) texts[2 * i] = ' ';
  texts[1] = ' ';
  return texts;
}();

// Writes the last two columns of `small` (below 100) at `at`.
inline void putSmallNumber(char* at, std::size_t small) { std::memcpy(at, &kSmallNumberTexts[2 * small], 2); }

// Whether all decimal digits of `value` (zero has one) fit in `columns`
// columns: below 10^columns. A comparison, with no digit counted.
constexpr bool digitsFit(std::uint64_t value, std::size_t columns) {
  return columns != 0 && (columns >= kWholePowersOfTen.size() || value < kWholePowersOfTen[columns]);
}

// Writes all decimal digits of `value`, at least one, backwards ending at
// `at`; returns the first.
constexpr char* allDigits(std::uint64_t value, char* at) {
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

// The eight decimal digits of `value` (below 10^8), leading zeros included,
// as the bytes of one word in text order: the first digit in the lowest 8
// bits, each byte the digit's value (0 to 9). Worked on in lanes, with no
// chain of divisions: the two halves of four digits in 32-bit lanes, their
// pairs in 16-bit lanes, the single digits in bytes. Each lane's quotient is
// a multiplication and a shift, exact for every value the lane can hold
// (x / 100 as x * 10486 >> 20 for x below 10^4, x / 10 as x * 103 >> 10 for
// x below 100), and no lane's product reaches the lane above it. Each split
// puts the quotient q of a lane x in its low half and the remainder in its
// high half: (x - q * base) << half | q, which is (x << half) - q * (base <<
// half less one); no lane borrows from the next, as each result is >= 0.
inline std::uint64_t eightDigitValues(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t fours = (std::uint64_t{value} << 32) - high * ((std::uint64_t{10000} << 32) - 1);
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = (fours << 16) - hundreds * ((100u << 16) - 1);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
  return (pairs << 8) - tens * ((10u << 8) - 1);
}

// The bytes of '0' in every place of a word.
inline constexpr std::uint64_t kZeroDigits = 0x3030303030303030u;

// The same eight digits as text: '0' to '9' in each byte.
inline std::uint64_t eightDigitText(std::uint32_t value) { return eightDigitValues(value) | kZeroDigits; }

}  // namespace zeph::formats
