// How the text of one source field becomes a value. A false result is a
// conversion error: the text is not the number its field asks for, and the
// value is left as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeph::formats {

// The longest numeric field text the readers take; its digits fit 64 bits.
inline constexpr std::size_t kLongestNumericField = 19;

// An Integer field: optional leading blanks, one sign, then digits and
// blanks in any mix; blanks are never read as zeros. Defined here because it
// runs for most fields of every line: each call is compiled for the width of
// its field.
inline bool readInteger(std::string_view text, std::int32_t& value) {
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

// A Fixed field with `decimals` implied decimals when no point is written:
// blanks anywhere, an optional exponent (E, D, Q or a bare sign), the words
// Infinity and NaN, correctly rounded to the nearest double.
bool readFixed(std::string_view text, int decimals, double& value);

}  // namespace zeph::formats
