// Source lines the end-to-end tests share, and what they convert to.
#pragma once

#include <string_view>

namespace zeph::testing {

// An "A" line whose states get "-" and "+": J 3, Ka 1, Kc 2 and J 2, Ka 0, Kc 2.
inline constexpr std::string_view kGoodSource =
    "       3  1  2  2  0  2   0    A                        12.3456789\r\n";
inline constexpr std::string_view kGoodTarget =
    " 12345.67890     3    1  -  4      2       +  3  1   1005         \r\n";
// Labelled "a", so dropped: it converts to nothing.
inline constexpr std::string_view kDroppedSource =
    "       3  1  2  2  0  2   0    a                        12.3456789\r\n";
// A letter in the first J, and a spareDigit that is no digit.
inline constexpr std::string_view kLetterInJ =
    "       x  1  2  2  0  2   0    A                        12.3456789\r\n";
inline constexpr std::string_view kBadSpareDigit =
    "       3  1  2  2  0  2   x    A                        12.3456789\r\n";

}  // namespace zeph::testing
