// Source lines the tests share, and what they convert to. The worked line is
// written out here alone: every test that needs it, unit or end-to-end,
// takes it from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeph::testing {

// The worked line, an "A" line whose states get "-" and "+": columns 7-8,
// 10-11, 13-14, 16-17, 19-20, 22-23, 27, 32 and 57-66 hold ' 3', ' 1', ' 2',
// ' 2', ' 0', ' 2', '0', 'A' and '12.3456789' (J 3, Ka 1, Kc 2 and J 2,
// Ka 0, Kc 2), and the target line it converts to.
inline constexpr std::string_view kGoodSource =
    "       3  1  2  2  0  2   0    A                        12.3456789\r\n";
inline constexpr std::string_view kGoodTarget =
    " 12345.67890     3    1  -  4      2       +  3  1   1005         \r\n";
// The worked line's 66 columns, without a line end.
inline constexpr std::size_t kSourceColumns = 66;
inline constexpr std::string_view kGoodColumns = kGoodSource.substr(0, kSourceColumns);
// A target line: its 66 columns, then CR LF.
inline constexpr std::size_t kTargetLineBytes = kGoodTarget.size();
// The block the converter reads its source in: a line longer than this
// keeps only its first columns.
inline constexpr std::size_t kReadBlockBytes = 64 * 1024;
// Labelled "a", so dropped: it converts to nothing.
inline constexpr std::string_view kDroppedSource =
    "       3  1  2  2  0  2   0    a                        12.3456789\r\n";
// A letter in the first J, and a spareDigit that is no digit.
inline constexpr std::string_view kLetterInJ =
    "       x  1  2  2  0  2   0    A                        12.3456789\r\n";
inline constexpr std::string_view kBadSpareDigit =
    "       3  1  2  2  0  2   x    A                        12.3456789\r\n";

// The bytes of `text` one after another `count` times, for files of many
// equal lines.
inline std::string times(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

}  // namespace zeph::testing
