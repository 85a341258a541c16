#include "convert/record_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/field_readers.h"
#include "support/same_record.h"

namespace zeph::convert {
namespace {

using formats::SourceRecord;

SourceRecord line(char symmetry, double frequency) {
  SourceRecord record;
  record.symmetry = symmetry;
  record.frequency = frequency;
  return record;
}

TEST(DropRules, FrequencyMarkerAndNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    char label;
    double frequency;
    bool dropped;
  };
  const Case cases[] = {
      {'A', -900.0, true},
      {'E', -900.0, true},
      {'A', nan, true},
      {'A', -nan, true},
      // Only the marker itself: the nearest values a ten-column field holds on
      // either side of it are kept.
      {'A', -900.00001, false},
      {'A', -899.99999, false},
      {'E', std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDropped(line(c.label, c.frequency)), c.dropped) << c.label << ' ' << c.frequency;
  }
}

TEST(DropRules, OnlyTheExactLabelsAAndE) {
  for (int byte = 0; byte < 256; ++byte) {
    const char label = static_cast<char>(byte);
    EXPECT_EQ(isDropped(line(label, 1.0)), label != 'A' && label != 'E') << byte;
  }
}

TEST(ParitySign, FollowsKaParityAndKcAgainstJMinusKa) {
  struct Case {
    int j, ka, kc;
    char sign;
  };
  const Case cases[] = {
      {5, 2, 3, '+'}, {5, 2, 4, '-'}, {5, 2, 1, '\0'},  // Ka even
      {5, 3, 2, '-'}, {5, 3, 3, '+'}, {5, 3, 0, '\0'},  // Ka odd
      {0, -1, 1, '-'}, {0, -2, 2, '+'}, {0, -2, 3, '-'},  // negative Ka keeps its parity
      {3, 1, 2, '-'}, {2, 0, 2, '+'},                  // the worked line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paritySign(c.j, c.ka, c.kc), c.sign) << c.j << ' ' << c.ka << ' ' << c.kc;
  }
}

// The rule in its plain words against the mapping, on every small state and
// on the edges of the 32-bit range, where J - Ka and J - Ka + 1 overflow.
TEST(ParitySign, MatchesThePlainRuleEverywhere) {
  auto plain = [](std::int64_t j, std::int64_t ka, std::int64_t kc) {
    const bool kaEven = ka % 2 == 0;
    if (kc == j - ka) return kaEven ? '+' : '-';
    if (kc == j - ka + 1) return kaEven ? '-' : '+';
    return '\0';
  };
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  std::vector<std::int32_t> values;
  for (int v = -6; v <= 6; ++v) values.push_back(v);
  for (const std::int32_t v : {kLow, kLow + 1, kLow + 2, kHigh - 2, kHigh - 1, kHigh}) values.push_back(v);
  int failures = 0;
  for (const std::int32_t j : values) {
    for (const std::int32_t ka : values) {
      for (const std::int32_t kc : values) {
        if (paritySign(j, ka, kc) != plain(j, ka, kc) && ++failures <= 5) ADD_FAILURE() << j << ' ' << ka << ' ' << kc;
      }
    }
  }
  // The states near the edges where a sign is given at all.
  EXPECT_EQ(paritySign(kHigh, -1, kLow), '\0');  // J - Ka is 2^31, which 32 bits would wrap onto Kc
  EXPECT_EQ(paritySign(kHigh, 0, kHigh), '+');
  EXPECT_EQ(paritySign(kLow, -1, kLow + 1), '-');
  EXPECT_EQ(paritySign(kHigh, kHigh, 1), '+');
  EXPECT_EQ(failures, 0);
}

TEST(TargetRecord, MapsEveryField) {
  SourceRecord source;
  source.firstJ = 3;
  source.firstKa = 1;
  source.firstKc = 2;
  source.secondJ = 99;
  source.secondKa = 0;
  source.secondKc = 7;
  source.spareDigit = 4;
  source.symmetry = 'A';
  source.frequency = 12.3456789;
  formats::TargetRecord expected{.scaledFrequency = 12.3456789 * 1000.0, .leadZero = 0, .firstJ = 3, .firstKa = 1,
                                 .firstSign = '-', .firstJPlusOne = 4, .midZero = 0, .secondJ = 99, .secondKa = 0,
                                 .secondSign = '\0', .secondJPlusOne = 100, .fixedOne = 1, .fixedCode = 1005,
                                 .blankTail = {' ', ' ', ' ', ' ', ' ', ' '}};
  const formats::TargetRecord target = toTargetRecord(source);
  EXPECT_TRUE(testing::sameRecord(target, expected)) << target << " where " << expected << " was expected";

  source.symmetry = 'E';
  expected.firstSign = ' ';
  expected.secondSign = ' ';
  const formats::TargetRecord e = toTargetRecord(source);
  EXPECT_TRUE(testing::sameRecord(e, expected)) << e << " where " << expected << " was expected";
}

TEST(TargetRecord, OverflowingProductBecomesInfinity) {
  SourceRecord source = line('A', 1e306);
  EXPECT_EQ(toTargetRecord(source).scaledFrequency, std::numeric_limits<double>::infinity());
  source.frequency = -1e306;
  EXPECT_EQ(toTargetRecord(source).scaledFrequency, -std::numeric_limits<double>::infinity());
}

// The marker in spellings a ten-column field with seven implied decimals
// takes, and texts a step off it (among them -900 without its point, which
// the implied decimals make -0.00009): a line is dropped by its value,
// whatever its spelling.
TEST(DropRules, TheMarkerInEverySpelling) {
  struct Case {
    std::string_view text;
    bool dropped;
  };
  const Case cases[] = {
      {"  -900.000", true},  {"-900.00000", true},  {" -0900.000", true}, {"-00900.000", true},
      {"      -900", false}, {"     -900.", true},  {"  -9.0E+02", true}, {" -900 .000", true},
      {"-.9000D003", true},  {"   -900.00", true},  {" -9000.e-1", true}, {"  -900.   ", true},
      {"  -900.001", false}, {"  -900.010", false}, {"  -901.000", false}, {"  -800.000", false},
      {"  -9000.00", false}, {"   -90.000", false}, {"   900.000", false}, {"  -0.00009", false},
      {"-090000000", false}, {"  -899.999", false}, {"-900.00001", false}, {"-900000000", false},
  };
  for (const Case& c : cases) {
    SourceRecord record;
    record.symmetry = 'A';
    ASSERT_TRUE(formats::readFixed(c.text, 7, record.frequency)) << "'" << c.text << "'";
    EXPECT_EQ(isDropped(record), c.dropped) << "'" << c.text << "' read as " << record.frequency;
  }
}

}  // namespace
}  // namespace zeph::convert
