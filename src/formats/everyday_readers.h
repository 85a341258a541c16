// The quick reading of the everyday field texts. The general readers stay
// the rule; these are only a faster way to the same result for the texts
// they take, and they leave every other text to the general readers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/binary64.h"
#include "formats/powers_of_ten.h"
#include "formats/text_words.h"

namespace zeph::formats {
namespace everyday {

// Sixteen bytes are taken at once, as two 64-bit words.
inline constexpr std::size_t kBytes = 16;
inline constexpr std::size_t kWordBytes = 8;

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Whether every byte of both words is below 10. A byte of 0x8A or more may
// carry into the byte above it and refuse that one too; that only sends an
// invalid text to the general reader a step sooner, never lets one through.
inline bool allBelowTen(std::uint64_t first, std::uint64_t second) {
  constexpr std::uint64_t kToHighBit = 0x76 * kEachByte;
  return (((first + kToHighBit) | first | (second + kToHighBit) | second) & kHighBits) == 0;
}

// The number whose eight decimal digits are the bytes of the word (each
// below 10), the first (lowest) byte the most significant: neighbouring
// digits are joined in pairs, the pairs in fours, the fours in one.
inline std::uint64_t eightDigits(std::uint64_t word) {
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
}

// The byte index (0 to 7) of the first byte of the word that is zero, or 8
// when none is. Only the lowest flag is exact, and only that one is used.
inline unsigned firstZeroByte(std::uint64_t word) {
  const std::uint64_t flags = (word - kEachByte) & ~word & kHighBits;
  return static_cast<unsigned>(std::countr_zero(flags)) / 8;
}

// Sixteen bytes of text as two words in text order: bytes 0 to 7, the most
// significant, and bytes 8 to 15.
struct SixteenBytes {
  std::uint64_t first;
  std::uint64_t second;
};

// A text of at most sixteen bytes right-aligned after '0's, which add no
// value, each byte as its distance from '0': a digit is its own value, the
// point 0x1E, a blank 0x10. A text of eight bytes or more is loaded from
// where it stands, in two words that overlap: laid out in a buffer first, it
// would be loaded back across narrower stores, and such a load waits for
// them to reach memory, longer than the rest of the reading takes.
inline SixteenBytes distancesFromZero(std::string_view text) {
  constexpr std::uint64_t kZeros = '0' * kEachByte;
  if (text.size() >= kWordBytes) {
    const std::size_t filled = kBytes - text.size();  // 0 to 8
    const std::uint64_t front = loadTextOrder(text.data()) ^ kZeros;
    return {filled < kWordBytes ? front << (8 * filled) : 0,
            loadTextOrder(text.data() + text.size() - kWordBytes) ^ kZeros};
  }
  char bytes[kBytes];
  std::memset(bytes, '0', kBytes);
  std::memcpy(bytes + kBytes - text.size(), text.data(), text.size());
  return {loadTextOrder(bytes) ^ kZeros, loadTextOrder(bytes + kWordBytes) ^ kZeros};
}

// The two columns of most quantum numbers are read by looking up each
// byte: its value in the tens column, where a blank is 0, or in the units
// column, which takes only a digit. A byte the column does not take is
// worth more than any two-digit number, and so is any sum with it.
inline constexpr std::uint8_t kRefusedByte = 0x80;
constexpr std::array<std::uint8_t, 256> columnValues(unsigned weight, bool blankIsZero) {
  std::array<std::uint8_t, 256> values{};
  for (unsigned byte = 0; byte < values.size(); ++byte) {
    const unsigned digit = byte - '0';
    values[byte] = digit < 10 ? static_cast<std::uint8_t>(digit * weight)
                   : byte == ' ' && blankIsZero ? 0 : kRefusedByte;
  }
  return values;
}
inline constexpr std::array<std::uint8_t, 256> kTensColumn = columnValues(10, true);
inline constexpr std::array<std::uint8_t, 256> kUnitsColumn = columnValues(1, false);

}  // namespace everyday

// The everyday Integer text: blanks, then nothing but digits, at most nine.
// Reads it into `value` and returns true; returns false, with `value`
// untouched, for every other text (a sign, blanks among the digits, any
// other byte, more digits).
inline bool readEverydayInteger(std::string_view text, std::int32_t& value) {
  // The two columns of most quantum numbers, a blank and a digit or two
  // digits, read straight: the loop below gives the same for them. Which of
  // the two shapes it is changes from line to line with the numbers, so
  // nothing is decided on it.
  if (text.size() == 2) {
    const unsigned number = everyday::kTensColumn[static_cast<unsigned char>(text[0])] +
                            everyday::kUnitsColumn[static_cast<unsigned char>(text[1])];
    if (number < everyday::kRefusedByte) [[likely]] {
      value = static_cast<std::int32_t>(number);
      return true;
    }
  }
  constexpr std::size_t kMostDigits = 9;  // below 2^31 whatever they are
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (text.size() - at > kMostDigits) return false;
  std::int32_t number = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit >= 10) return false;
    number = number * 10 + static_cast<std::int32_t>(digit);
  }
  value = number;
  return true;
}

// The everyday Fixed text: leading blanks, an optional sign, then nothing
// but digits and at most one point, such as "  123.456789" or "-900.00000".
// Reads it into `value` and returns true; returns false, with `value`
// untouched, for every other text (blanks inside the number, an exponent, a
// word, a filler other than a blank, a text of more than 16 bytes, a value
// that one correctly rounded division cannot give). Never refuses a text:
// each one it takes is a valid number.
inline bool readEverydayFixedFrom(std::string_view text, std::size_t at, bool negative, int decimals, double& value);

inline bool readEverydayFixed(std::string_view text, int decimals, double& value) {
  if (text.size() > everyday::kBytes) return false;
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  return readEverydayFixedFrom(text, at, negative, decimals, value);
}

// The rest of readEverydayFixed, once the blanks and the sign before the
// number are known: the number's digits and point begin at `at`.
inline bool readEverydayFixedFrom(std::string_view text, std::size_t at, bool negative, int decimals, double& value) {
  using namespace everyday;
  // Each byte as its distance from '0', anything but a digit or the point 10
  // or more. The blanks and the sign before the digits become zeros too: the
  // first `cleared` of the sixteen bytes.
  auto [first, second] = distancesFromZero(text);
  const std::size_t cleared = kBytes - (text.size() - at);
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  first &= cleared >= kWordBytes ? 0 : kAll << (8 * cleared);
  second &= cleared <= kWordBytes ? kAll : cleared >= kBytes ? 0 : kAll << (8 * (cleared - kWordBytes));

  // A point, if there is one, is taken out: the bytes before it move one
  // place on, and a zero comes in at the front. The last eight bytes are
  // searched first, where the point of a value with few decimals stands. A
  // second point, wherever it stands, stays and fails the digit check below.
  constexpr std::uint64_t kPoints = ('.' ^ '0') * kEachByte;
  int scale = decimals;
  if (const unsigned point = firstZeroByte(second ^ kPoints); point < kWordBytes) {
    scale = static_cast<int>(kWordBytes - 1 - point);
    const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;  // point < 8
    second = ((second & before) << 8) | (first >> 56) | (second & (~before << 8));
    first <<= 8;
  } else if (const unsigned point1 = firstZeroByte(first ^ kPoints); point1 < kWordBytes) {
    scale = static_cast<int>(kBytes - 1 - point1);
    const std::uint64_t before = (std::uint64_t{1} << (8 * point1)) - 1;
    first = ((first & before) << 8) | (first & (~before << 8));
  }
  if (!allBelowTen(first, second)) return false;

  // A whole number of up to 2^53 is a double, and so is every power of ten
  // up to 10^22: their quotient is one correctly rounded division.
  const std::uint64_t digits = eightDigits(first) * 100000000u + eightDigits(second);
  constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << binary64::kSignificandBits;
  if (digits > kLargestExactInteger || scale < 0 || static_cast<std::size_t>(scale) >= kExactPowersOfTen.size()) {
    return false;
  }
  // A mantissa of zeros is +0.0, whatever its sign.
  if (digits == 0) {
    value = 0.0;
    return true;
  }
  const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[static_cast<std::size_t>(scale)];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace zeph::formats
