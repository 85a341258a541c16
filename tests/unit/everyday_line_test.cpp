// Which lines are read whole, and that a line read whole gives what the
// field readers give and is kept or dropped as they would have it.
#include "formats/everyday_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/record_mapping.h"
#include "formats/source_line.h"
#include "support/same_record.h"
#include "support/sample_lines.h"

namespace zeph::formats {
namespace {

// The worked line with the given text put at a column (counted from 1),
// then cut or blank-padded to the given length.
std::string workedLineWith(std::size_t column, std::string_view text, std::size_t length = kSourceColumns) {
  std::string line(zeph::testing::kGoodColumns);
  line.replace(column - 1, text.size(), text);
  line.resize(length, ' ');
  return line;
}

struct Case {
  const char* what;
  std::string line;
  bool readWhole;
};

TEST(EverydayLine, TakesTheEverydayShapeAndLeavesEveryOtherToTheFieldReaders) {
  const Case cases[] = {
      {"the worked line", workedLineWith(1, ""), true},
      {"a remark after the columns", workedLineWith(67, "remark", 80), true},
      {"a two-digit J", workedLineWith(7, "42"), true},
      {"a blank in a tens column", workedLineWith(13, " 2"), true},
      {"a zero in a tens column", workedLineWith(13, "02"), true},
      {"the marker", workedLineWith(57, "  -900.000"), true},
      {"another label", workedLineWith(32, "e"), true},
      {"a control byte as label", workedLineWith(32, "\x01"), true},
      {"no point, the decimals implied", workedLineWith(57, "1024567890"), true},
      {"a point at the end", workedLineWith(57, "     1234."), true},
      {"a minus before the digits", workedLineWith(57, "  -12.3456"), true},
      {"a minus in the columns passed over", workedLineWith(55, "-"), true},
      {"a short line", workedLineWith(1, "", kSourceColumns - 1), false},
      {"a comma", workedLineWith(8, ","), false},
      {"an empty units column", workedLineWith(13, "2 "), false},
      {"both columns empty", workedLineWith(13, "  "), false},
      {"an empty spare digit", workedLineWith(27, " "), false},
      {"a sign in an integer", workedLineWith(13, "-2"), false},
      {"a plus before the frequency", workedLineWith(57, " +12.34567"), false},
      {"a blank after the frequency", workedLineWith(57, "12.345678 "), false},
      {"a blank inside the frequency", workedLineWith(57, "12. 345678"), false},
      {"a blank between sign and digits", workedLineWith(57, "  - 12.345"), false},
      {"an exponent", workedLineWith(57, "   1.5E1  "), false},
      {"two points", workedLineWith(57, "  12.34.56"), false},
      {"no digit", workedLineWith(57, "        -."), false},
      {"a word", workedLineWith(57, "       NaN"), false},
      {"a tab before the frequency", workedLineWith(57, "\t12.345678"), false},
      {"a byte above 0x7F in an integer", workedLineWith(10, "\xb1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.line.size(), everyday_line::kFrontBytes);
    if (c.line.size() >= kSourceColumns) {
      EXPECT_EQ(everyday_line::classify(c.line.data()), everyday_line::classifyEachByte(c.line.data()));
    }
    const auto everyday = EverydayLine::of(c.line);
    EXPECT_EQ(everyday.has_value(), c.readWhole);
    if (!everyday) continue;
    SourceRecord expected;
    ASSERT_TRUE(readSourceFields(c.line, expected));
    SourceRecord record;
    const bool kept = convert::keepEverydayLine(*everyday, record);
    EXPECT_EQ(kept, !convert::isDropped(expected));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(everyday->value<&SourceRecord::frequency>()),
              std::bit_cast<std::uint64_t>(expected.frequency));
    if (kept) {
      EXPECT_TRUE(testing::sameRecord(record, expected)) << record << " where " << expected << " was expected";
    }
  }
}

// The frequencies of the everyday shape, each to the value the field
// readers give: signs, zeros, every place of the point.
TEST(EverydayLine, FrequencyAsTheFieldReadersReadIt) {
  const char* const texts[] = {"12.3456789", "  -900.000", "-900.00000", "      -900", "1024567890",
                               "   -0.0000", "         0", "0.00000001", "9999999999", "-.00000001",
                               "        1.", "  .1234567", "-999999999"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::string line = workedLineWith(57, text);
    const auto everyday = EverydayLine::of(line);
    ASSERT_TRUE(everyday.has_value());
    SourceRecord expected;
    ASSERT_TRUE(readSourceFields(line, expected));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(everyday->value<&SourceRecord::frequency>()),
              std::bit_cast<std::uint64_t>(expected.frequency));
  }
}

// Whether the frequency is a whole number of one significant digit, told
// from its text: the marker -900 in every spelling the shape takes, texts
// a step off it, the other sign, a point that moves the digit, implied
// decimals, and other whole numbers; each must agree with the value the field readers give.
template <std::int64_t kWhole>
void expectValueIsAsTheValue(const char* text) {
  const std::string line = workedLineWith(57, text);
  const auto everyday = EverydayLine::of(line);
  ASSERT_TRUE(everyday.has_value()) << text;
  SourceRecord expected;
  ASSERT_TRUE(readSourceFields(line, expected));
  EXPECT_EQ((everyday->valueIs<&SourceRecord::frequency, kWhole>()), expected.frequency == static_cast<double>(kWhole))
      << text << " against " << kWhole;
}

TEST(EverydayLine, AWholeNumberToldFromTheText) {
  const char* const texts[] = {
      "  -900.000", "-900.00000", " -0900.000", "-00900.000", "   -900.00", "  -900.001",
      "  -900.010", "  -901.000", "  -800.000", "  -9000.00", "   -90.000", "   900.000", "  -0.00009", "      -900",
      "-9.0000000", "-.90000000", "     -900.", "      900.", "0000000005", "        5.", "   50000.0",
      "       0.5", "   70000.0", "  -70000.0", "   -0.0000", "         0", "9000000000", "      -9.0",
      "         1", "0.00000001", "      1.00", "0050000000", "  10000000",
      "-090000000", "-0.0000001",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    expectValueIsAsTheValue<-900>(text);
    expectValueIsAsTheValue<900>(text);
    expectValueIsAsTheValue<5>(text);
    expectValueIsAsTheValue<-9>(text);
    expectValueIsAsTheValue<70000>(text);
    expectValueIsAsTheValue<1>(text);
  }
}

}  // namespace
}  // namespace zeph::formats
