// How the text of one source field becomes a value. Empty results are
// conversion errors: the text is not the number its field asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zeph::formats {

// The longest numeric field text the readers take; its digits fit 64 bits.
inline constexpr std::size_t kLongestNumericField = 19;

// An Integer field: optional leading blanks, one sign, then digits and
// blanks in any mix; blanks are never read as zeros.
std::optional<std::int32_t> readInteger(std::string_view text);

// A Fixed field with `decimals` implied decimals when no point is written:
// blanks anywhere, an optional exponent (E, D, Q or a bare sign), the words
// Infinity and NaN, correctly rounded to the nearest double.
std::optional<double> readFixed(std::string_view text, int decimals);

}  // namespace zeph::formats
