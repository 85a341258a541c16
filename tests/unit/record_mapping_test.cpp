#include "convert/record_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "formats/field_writers.h"
#include "formats/target_line.h"
#include "support/line_by_the_rules.h"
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

TEST(ConvertedLine, StartsFromTheConstantMembers) {
  std::string expected(66, ' ');
  expected.replace(49, 1, "1");
  expected.replace(53, 4, "1005");
  EXPECT_EQ(std::string(kConvertedLineBase.data(), kConvertedLineBase.size()), expected + "\r\n");
}

// Every J, Ka and Kc on both sides of the edges of the in-line layout (J
// below 99, Ka below 100) and of their fields, both labels, and frequencies
// of each way of writing them: each line as the general rules lay it out.
TEST(ConvertedLine, IsWhatTheGeneralRulesLayOut) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int32_t js[] = {0, 1, 9, 10, 98, 99, 100, -1, -2, -9, -10, kMin, kMax};
  const std::int32_t kas[] = {0, 1, 99, 100, 999, 1000, -1, -99, -100, kMin};
  const double frequencies[] = {12.3456789, 1.0, 0.99999999, 999.99999999, 1000.0, -12.3456789,
                                1e-9, 0.0, -0.0, 1e306, std::numeric_limits<double>::quiet_NaN()};
  int failures = 0;
  int lines = 0;
  for (const std::int32_t j : js) {
    for (const std::int32_t ka : kas) {
      for (const char symmetry : {'A', 'E'}) {
        for (std::size_t f = 0; f < std::size(frequencies); ++f) {
          SourceRecord source;
          source.firstJ = j;
          source.firstKa = ka;
          source.firstKc = static_cast<std::int32_t>(static_cast<std::uint32_t>(j) - static_cast<std::uint32_t>(ka) +
                                                     static_cast<std::uint32_t>(f % 3));
          // The second state takes the values in another order, so the two
          // states leave the in-line layout apart as well as together.
          source.secondJ = js[(static_cast<std::size_t>(lines) / 3) % std::size(js)];
          source.secondKa = kas[(static_cast<std::size_t>(lines) / 7) % std::size(kas)];
          source.secondKc = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.secondJ) -
                                                      static_cast<std::uint32_t>(source.secondKa));
          source.symmetry = symmetry;
          source.frequency = frequencies[f];
          formats::TargetLine line;
          line.fill('#');
          layOutConvertedLine(source, line);
          const formats::TargetLine expected = reference::lineByTheRules(toTargetRecord(source));
          ++lines;
          if (line != expected && ++failures <= 5) {
            ADD_FAILURE() << "J " << j << " Ka " << ka << " / " << source.secondJ << " " << source.secondKa << " "
                          << symmetry << " " << frequencies[f] << ": '" << std::string(line.data(), line.size())
                          << "', by the rules '" << std::string(expected.data(), expected.size()) << "'";
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(lines, 13 * 10 * 2 * 11);
}

}  // namespace
}  // namespace zeph::convert
