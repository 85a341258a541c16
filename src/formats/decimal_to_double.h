// The double nearest to digits x 10^exponent, ties to even.
#pragma once

#include <cstdint>
#include <optional>

namespace zeph::formats {

// The correctly rounded value of digits x 10^exponent10, or nothing when its
// magnitude after rounding exceeds the largest finite double. A value too
// small for the smallest subnormal rounds to +0.0.
std::optional<double> decimalToDouble(std::uint64_t digits, int exponent10);

}  // namespace zeph::formats
