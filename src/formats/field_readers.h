// How the text of one source field becomes a value. A false result is a
// conversion error: the text is not the number its field asks for, and the
// value is left as it was.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeph::formats {

// The longest numeric field text the readers take; its digits fit 64 bits.
inline constexpr std::size_t kLongestNumericField = 19;

// The rule of an Integer field: optional leading blanks, one sign, then
// digits and blanks in any mix; blanks are never read as zeros.
[[gnu::always_inline]] inline bool readIntegerByTheRule(std::string_view text, std::int32_t& value) {
  // 2^31: the magnitude of the most negative value, one above the largest.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  // The magnitude stops growing just past the limit, so it never wraps and is
  // checked against the range once, at the end.
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool signAllowed = true;  // until the first sign or digit
  for (const char byte : text) {
    const unsigned digit = static_cast<unsigned char>(byte) - unsigned{'0'};
    if (digit < 10) {
      magnitude = std::min(magnitude * 10 + digit, kLimit + 1);
      signAllowed = false;
    } else if (byte == ' ') {
      continue;
    } else if ((byte == '+' || byte == '-') && signAllowed) {
      negative = byte == '-';
      signAllowed = false;
    } else {
      return false;
    }
  }
  if (magnitude > kLimit - (negative ? 0 : 1)) return false;
  value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

namespace integer_quick_path {

// A byte's value in the tens column, where a blank is 0, or in the units
// column, which takes only a digit. A byte its column does not take is worth
// more than any two-digit number, and so is any sum with it.
inline constexpr std::uint8_t kRefused = 0x80;
enum class Blank { IsZero, IsRefused };
constexpr std::array<std::uint8_t, 256> columnValues(unsigned weight, Blank blank) {
  std::array<std::uint8_t, 256> values{};
  for (unsigned byte = 0; byte < values.size(); ++byte) {
    const unsigned digit = byte - '0';
    values[byte] = digit < 10                             ? static_cast<std::uint8_t>(digit * weight)
                   : byte == ' ' && blank == Blank::IsZero ? 0
                                                           : kRefused;
  }
  return values;
}
inline constexpr std::array<std::uint8_t, 256> kTens = columnValues(10, Blank::IsZero);
inline constexpr std::array<std::uint8_t, 256> kUnits = columnValues(1, Blank::IsRefused);

}  // namespace integer_quick_path

// The quick path of an Integer field of two columns, as every quantum number
// of a source line is: a blank or a digit, then a digit, each looked up by
// its value. The rule reads them a byte at a time, branching on whether the
// first is a blank, which changes from line to line with the numbers (" 4",
// "16"). Reads the text into `value` and returns true; returns false, with
// `value` untouched, for every other text, which is the rule's.
inline bool readTwoColumnsQuickly(std::string_view text, std::int32_t& value) {
  using namespace integer_quick_path;
  if (text.size() != 2) return false;
  const unsigned number = kTens[static_cast<unsigned char>(text[0])] + kUnits[static_cast<unsigned char>(text[1])];
  if (number >= kRefused) return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

// An Integer field: its quick path where it takes the text, else the rule.
// Defined here because it runs for most fields of every line: each call is
// compiled for the width of its field.
[[gnu::always_inline]] inline bool readInteger(std::string_view text, std::int32_t& value) {
  return readTwoColumnsQuickly(text, value) || readIntegerByTheRule(text, value);
}

// A Fixed field with `decimals` implied decimals when no point is written:
// blanks anywhere, an optional exponent (E, D, Q or a bare sign), the words
// Infinity and NaN, correctly rounded to the nearest double.
bool readFixed(std::string_view text, int decimals, double& value);

}  // namespace zeph::formats
