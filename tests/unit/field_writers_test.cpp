/*
 * Checks formatFixed, formatInteger and formatChar by writing values into fields of chosen widths
 * and comparing the whole field text. The wrappers all go through one helper that places the field
 * between two guard bytes and returns just the field. Tables pin down rounding, padding, dropped
 * zeros and the asterisks for numbers that don't fit. For integers, the C library's own formatting
 * serves as a second, independent source of expected texts.
 */
#include "formats/field_writers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeph::formats {
namespace {

using namespace std::string_view_literals;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each writer runs on a field inside a larger buffer, so that a write outside
// the field's own bytes shows up as a changed guard byte.
template <typename Writer>
std::string writtenInGuards(std::size_t width, Writer write) {
  // The field is prefilled with '#' too, so a byte the writer leaves unset appears in the returned
  // text and fails the comparison. Width 0 works as well: the buffer is just the two guards and
  // the span between them is empty.
  std::string buffer(width + 2, '#');
  write(std::span<char>(buffer).subspan(1, width));
  EXPECT_EQ(buffer.front(), '#');
  EXPECT_EQ(buffer.back(), '#');
  return buffer.substr(1, width);
}

// The defaults are the frequency field's layout. Note the order: width comes before decimals here,
// while formatFixed takes the decimals first.
std::string fixed(double value, std::size_t width = 12, int decimals = 5) {
  return writtenInGuards(width, [&](std::span<char> field) { formatFixed(value, decimals, field); });
}

std::string integer(std::int32_t value, std::size_t width) {
  return writtenInGuards(width, [&](std::span<char> field) { formatInteger(value, field); });
}

std::string character(std::string_view value, std::size_t width) {
  return writtenInGuards(width, [&](std::span<char> field) { formatChar(value, field); });
}

// Widths and decimals around the frequency field's: values of 9 to 11
// digits at their edges, exact halves either side, values that round up
// out of the field, no decimals, and wider and narrower fields.
TEST(FormatFixed, WidthsAndDecimalsTable) {
  struct Case {
    double value;
    std::size_t width;
    int decimals;
    std::string_view field;
  };
  // The two halves at 524288 work as a pair: .015625 must become .01563 and .046875 must become
  // .04688. Rounding halves to even would give .01562 for the first but the same result for the
  // second. These fractions are 1/64 and 3/64, which a double holds exactly, so they are true
  // ties. Whether a value fits is decided after rounding, which is why 999999.999996 fills the
  // field with asterisks while 999999.99999 does not.
  const Case cases[] = {
      {12345.6789, 12, 5, " 12345.67890"},
      {1000.0, 12, 5, "  1000.00000"},
      {999.99999, 12, 5, "   999.99999"},
      {999.999995, 12, 5, "  1000.00000"},  // rounds up to one more digit
      {999999.99999, 12, 5, "999999.99999"},
      {999999.999996, 12, 5, "************"},  // rounds up out of the field
      {1000000.0, 12, 5, "************"},
      {1234.5 + 0x1p-20, 12, 5, "  1234.50000"},  // below half of the last decimal
      {1048576.015625, 12, 5, "************"},    // seven whole digits
      {1048576.015625, 13, 5, "1048576.01563"},   // an exact half, away from zero
      {524288.015625, 12, 5, "524288.01563"},
      {524288.046875, 12, 5, "524288.04688"},
      {-12345.6789, 12, 5, "-12345.67890"},
      {123456789.0, 12, 1, " 123456789.0"},
      {12345678.9, 12, 2, " 12345678.90"},
      {1.5, 12, 8, "  1.50000000"},
      {999.12345678, 12, 8, "999.12345678"},
      {12345.6789, 19, 5, "        12345.67890"},
      {12345.6789, 11, 5, "12345.67890"},
      {12345.6789, 12, 0, "      12346."},
      {123.456789012, 13, 9, "123.456789012"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.field) << c.value << " in " << c.width << "." << c.decimals;
  }
}

TEST(FormatFixed, FrequencyFieldTable) {
  struct Case {
    double value;
    std::string_view field;
  };
  // A negative value that rounds to zero loses its sign, so -0.000004 prints like 0.0, while
  // -0.000005 keeps it as -0.00001. The sign takes a column: -99999.99999 uses all 12, and
  // -99999.999996 would round to -100000.00000, which needs 13. Infinity and NaN are not
  // right-aligned like numbers; they follow a single blank and are padded behind.
  const Case cases[] = {
      {12345.6789, " 12345.67890"},
      {0.5, "     0.50000"},
      {-0.5, "    -0.50000"},
      {0.0, "     0.00000"},
      {-0.0, "     0.00000"},
      {-0.000004, "     0.00000"},
      {-0.000005, "    -0.00001"},
      {-0.000006, "    -0.00001"},
      {0.015625, "     0.01563"},
      {-0.015625, "    -0.01563"},
      {0.140625, "     0.14063"},
      {-0.140625, "    -0.14063"},
      {123456.789, "123456.78900"},
      {999999.999994, "999999.99999"},
      {999999.999996, "************"},
      {1000000.0, "************"},
      {-99999.99999, "-99999.99999"},
      {-99999.999994, "-99999.99999"},
      {-99999.999996, "************"},
      {-100000.0, "************"},
      {1e300, "************"},
      {-1e300, "************"},
      {kInfinity, " Infinity   "},
      {-kInfinity, " -Infinity  "},
      {std::numeric_limits<double>::quiet_NaN(), " NaN        "},
      // Values below the normal range use the same fixed-point text.
      {std::numeric_limits<double>::denorm_min(), "     0.00000"},
      {-std::numeric_limits<double>::denorm_min(), "     0.00000"},
      {std::numeric_limits<double>::min() / 3, "     0.00000"},
      {std::numeric_limits<double>::min(), "     0.00000"},
      {1.0, "     1.00000"},
      {0.000005, "     0.00001"},
      {9.999995, "    10.00000"},
      {-900000.01, "************"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value), c.field) << "value " << c.value;
  }
}

TEST(FormatFixed, OtherWidthsAndDecimals) {
  struct Case {
    double value;
    std::size_t width;
    int decimals;
    std::string_view field;
  };
  // The zero before the point is dropped only when the field is one column short: 0.5 with 5
  // decimals is "0.50000" in 7 columns and ".50000" in 6. With a sign, "-.50000" still needs 7, so
  // 6 columns give asterisks. The point itself takes a column even without decimals, so 1e17 with
  // its 18 digits just fits in 19 and 1e18 doesn't. Infinity needs 9 columns, since its leading
  // blank is not given up for the 8-letter word.
  const Case cases[] = {
      {12.5, 5, 0, "  13."},         // the point stays without decimals
      {-12.5, 5, 0, " -13."},
      {0.4, 3, 0, " 0."},
      {-0.4, 3, 0, " 0."},
      {0.5, 6, 5, ".50000"},         // no room for the leading zero
      {-0.5, 7, 5, "-.50000"},
      {-0.5, 6, 5, "******"},
      {0.5, 7, 5, "0.50000"},
      {1.5, 6, 5, "******"},
      {0.0, 6, 5, ".00000"},
      {0.125, 4, 2, "0.13"},
      {-0.125, 4, 2, "-.13"},
      {1.0, 19, 17, "1.00000000000000000"},
      {0.1, 19, 17, "0.10000000000000001"},
      {0.1, 19, 18, ".100000000000000006"},
      {1e17, 19, 0, "100000000000000000."},
      {1e18, 19, 0, "*******************"},
      {9.999e18, 19, 0, "*******************"},
      {-0.0, 1, 0, "."},
      {kInfinity, 8, 0, "********"},
      {kInfinity, 9, 0, " Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.field)
        << "value " << c.value << " in " << c.width << "." << c.decimals;
  }
}

TEST(FormatInteger, WidthsOneToFour) {
  struct Case {
    std::int32_t value;
    // The expected texts of one value in fields of one to four columns.
    std::string_view width1, width2, width3, width4;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Zero is written as blanks, not as a digit. A minus sign counts towards the width, so -10 needs
  // three columns where 10 needs two, and a number that doesn't fit turns the whole field into
  // asterisks instead of being cut.
  const Case cases[] = {
      {0, " ", "  ", "   ", "    "},
      {1, "1", " 1", "  1", "   1"},
      {9, "9", " 9", "  9", "   9"},
      {-1, "*", "-1", " -1", "  -1"},
      {-9, "*", "-9", " -9", "  -9"},
      {10, "*", "10", " 10", "  10"},
      {99, "*", "99", " 99", "  99"},
      {100, "*", "**", "100", " 100"},
      {-10, "*", "**", "-10", " -10"},
      {-99, "*", "**", "-99", " -99"},
      {999, "*", "**", "999", " 999"},
      {-100, "*", "**", "***", "-100"},
      {1005, "*", "**", "***", "1005"},
      {9999, "*", "**", "***", "9999"},
      {-999, "*", "**", "***", "-999"},
      {10000, "*", "**", "***", "****"},
      {-1000, "*", "**", "***", "****"},
      {kMax, "*", "**", "***", "****"},
      {kMin, "*", "**", "***", "****"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer(c.value, 1), c.width1) << c.value;
    EXPECT_EQ(integer(c.value, 2), c.width2) << c.value;
    EXPECT_EQ(integer(c.value, 3), c.width3) << c.value;
    EXPECT_EQ(integer(c.value, 4), c.width4) << c.value;
  }
  // The minimum's magnitude has no positive 32-bit counterpart, so this catches a writer that
  // simply negates the value. Its 11 columns are the most an integer can need.
  EXPECT_EQ(integer(kMin, 11), "-2147483648");
  EXPECT_EQ(integer(kMax, 12), "  2147483647");
}

TEST(FormatInteger, AgreesWithPrintfAtEveryWidth) {
  // The C library's text, blanks for zero, asterisks when it is too long.
  const auto expected = [](std::int32_t value, std::size_t width) {
    // Large enough for the widest case below, 13 columns plus the terminating zero.
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%*d", static_cast<int>(width), value);
    // snprintf pads up to the width but never cuts, so the returned length exceeds the width only
    // when the number itself is too long. For example, -100 at width 3 returns 4 and gives "***".
    if (static_cast<std::size_t>(length) > width) return std::string(width, '*');
    return value == 0 ? std::string(width, ' ') : std::string(text);
  };
  std::vector<std::int32_t> values = {0, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  // The number of digits changes at powers of ten, so 999, 1000 and 1001 and their negatives are
  // tried around 1000. The counter is 64 bits wide because the last step multiplies 1000000000 by
  // ten, which would overflow 32 bits; the pushed values, at most 1000000001 in magnitude, still
  // fit the cast.
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1}) {
      values.push_back(static_cast<std::int32_t>(near));
      values.push_back(static_cast<std::int32_t>(-near));
    }
  }
  // Width 0 covers an empty field, where both sides give an empty string. Widths 12 and 13 leave
  // padding in front of even the longest number.
  for (std::size_t width = 0; width <= 13; ++width) {
    for (const std::int32_t value : values) EXPECT_EQ(integer(value, width), expected(value, width)) << value;
  }
}

TEST(FormatChar, BytesAsTheyAre) {
  struct Case {
    std::string_view value;
    std::size_t width;
    std::string_view field;
  };
  // The sv suffix keeps the embedded zero bytes, where a view built from a plain literal would
  // stop at the first one. Control bytes and 0xFF must come through unchanged. Unlike the number
  // writers, an overlong value is cut and not replaced by asterisks: "ABCDEFGH" in 6 columns gives
  // "ABCDEF".
  const Case cases[] = {
      {"A", 1, "A"},
      {"\0"sv, 1, "\0"sv},
      {" ", 1, " "},
      {"      ", 6, "      "},
      {"a\0\r\n\xff,"sv, 6, "a\0\r\n\xff,"sv},
      // A shorter value stands at the right; a longer one keeps its first bytes.
      {"AB", 6, "    AB"},
      {"", 3, "   "},
      {"ABCDEFGH", 6, "ABCDEF"},
  };
  for (const Case& c : cases) {
    // The comparison covers the full length, zero bytes included, so a field cut short at a zero
    // byte would not pass.
    EXPECT_EQ(character(c.value, c.width), c.field) << "'" << c.value << "' in " << c.width;
  }
}

}  // namespace
}  // namespace zeph::formats
