// The double nearest to digits x 10^exponent, ties to even.
#pragma once

#include <cstdint>

namespace zeph::formats {

// The correctly rounded value of digits x 10^exponent10: +infinity when its
// magnitude after rounding exceeds the largest finite double, +0.0 when it is
// too small for the smallest subnormal.
double decimalToDouble(std::uint64_t digits, int exponent10);

}  // namespace zeph::formats
