// How the text of one source field becomes a value. A false result is a
// conversion error: the text is not the number its field asks for, and the
// value is left as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeph::formats {

// The longest numeric field text the readers take; its digits fit 64 bits.
inline constexpr std::size_t kLongestNumericField = 19;

// An Integer field: optional leading blanks, one sign, then digits and
// blanks in any mix; blanks are never read as zeros. Defined here because
// it runs for most fields of every line: each call is compiled for the
// width of its field.
inline bool readInteger(std::string_view text, std::int32_t& value) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  // 2^31: the magnitude of the most negative value, one above the largest.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte == ' ') continue;
    if (byte < '0' || byte > '9') return false;
    magnitude = magnitude * 10 + (byte - '0');
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// A Fixed field with `decimals` implied decimals when no point is written:
// blanks anywhere, an optional exponent (E, D, Q or a bare sign), the words
// Infinity and NaN, correctly rounded to the nearest double.
bool readFixed(std::string_view text, int decimals, double& value);

}  // namespace zeph::formats
