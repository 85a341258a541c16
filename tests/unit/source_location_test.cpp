/*
 * Checks the diagnostic text for a source line: its number, its columns and its bytes, with
 * printable ASCII unchanged and other bytes as \x plus two uppercase hex digits.
 */
#include "diag/source_location.h"

#include <gtest/gtest.h>

#include <string>

namespace zeph::diag {
namespace {

std::string locationLine(std::uint64_t line, std::size_t first, std::size_t last, std::string_view text) {
  char into[256];
  // The returned count sets the string's length; the rest of the array is uninitialised.
  return {into, formatSourceLocation(line, first, last, text, into)};
}

TEST(SourceLocation, TheLineAndItsShownBytes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {" x", " x"},
      {" !~'\\", " !~'\\"},  // printable bytes as they are, quote and backslash too
      {std::string("\0\t\r\x1f", 4), "\\x00\\x09\\x0D\\x1F"},
      {"\x7f\x80\xe9\xff", "\\x7F\\x80\\xE9\\xFF"},
      {"1.5\xc3\xa9  ", "1.5\\xC3\\xA9  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locationLine(2, 57, 66, c.text), "forrtl: source line 2, columns 57-66: '" + c.shown + "'\r\n");
  }
  // The line count is not limited to 32 bits.
  EXPECT_EQ(locationLine(5000000000, 7, 8, "A5"), "forrtl: source line 5000000000, columns 7-8: 'A5'\r\n");
}

TEST(SourceLocation, WithinTheRoomGiven) {
  char into[20];
  // The fixed opening is exactly 20 bytes, so the count reports what was stored, not the full
  // length.
  EXPECT_EQ(formatSourceLocation(1, 1, 1, "x", into), sizeof into);
  EXPECT_EQ(std::string(into, sizeof into), "forrtl: source line ");
}

}  // namespace
}  // namespace zeph::diag
