// The quick paths for everyday Fixed texts and values against the general
// rules they stand in for, over millions of seeded texts and values of the
// everyday shapes and their near neighbours. Whatever a quick path takes it
// must give exactly as the general rule does; and it must take the everyday
// shapes, or it would be no quick path at all.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "formats/decimal_digits.h"
#include "formats/everyday_readers.h"
#include "formats/everyday_writers.h"
#include "formats/field_readers.h"
#include "formats/field_writers.h"

namespace zeph::formats {
namespace {

constexpr std::uint64_t kSeed = 20261214;
constexpr int kTexts = 2'000'000;
constexpr int kValues = 2'000'000;
constexpr int kShownFailures = 5;

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(bound)); }
  std::uint64_t bits() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

// A text of the everyday shape: blanks, maybe a sign, digits with at most one
// point. Now and then one byte is changed into a byte the shape does not
// allow or another everyday byte, so that the quick path meets the texts just
// outside its shape too.
struct Text {
  std::string bytes;
  bool everyday;  // the shape the quick reading must take
};

Text someText(Dice& dice) {
  std::string text(static_cast<std::size_t>(dice.below(4)), ' ');
  const int sign = dice.below(4);
  if (sign == 1) text += '-';
  if (sign == 2) text += '+';
  const int digitCount = dice.below(17);
  const int point = dice.below(digitCount + 2) - 1;  // -1: no point
  for (int i = 0; i < digitCount; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + (dice.below(3) == 0 ? 0 : dice.below(10)));
  }
  if (point == digitCount) text += '.';
  // Up to 15 digits is always below 2^53; the whole text must fit the
  // sixteen bytes taken at once.
  bool everyday = digitCount <= 15;
  if (dice.below(8) == 0 && !text.empty()) {
    static constexpr std::string_view kOthers = " .+-eEdDqQ,\t\x1e\x80/:0";
    text[static_cast<std::size_t>(dice.below(static_cast<int>(text.size())))] =
        kOthers[static_cast<std::size_t>(dice.below(static_cast<int>(kOthers.size())))];
    everyday = false;
  }
  if (text.size() > kLongestNumericField) text.resize(kLongestNumericField);
  return {text, everyday && text.size() <= 16};
}

TEST(EverydayFixedReader, GivesWhatTheRuleGivesAndTakesTheEverydayShape) {
  Dice dice(kSeed);
  int failures = 0;
  int everydayMissed = 0;
  int taken = 0;
  for (int i = 0; i < kTexts && failures < kShownFailures; ++i) {
    const Text text = someText(dice);
    const int decimals = dice.below(20);
    double quick = -1.0;
    double general = -1.0;
    const bool quickTaken = readEverydayFixed(text.bytes, decimals, quick);
    const bool generalAccepted = readFixedGeneral(text.bytes, decimals, general);
    if (quickTaken) {
      ++taken;
      if (!generalAccepted || bitsOf(quick) != bitsOf(general)) {
        ++failures;
        ADD_FAILURE() << "'" << text.bytes << "' at " << decimals << " decimals: quick " << quick
                      << (generalAccepted ? ", rule " : ", refused by the rule") << general;
      }
    } else if (quick != -1.0) {
      ++failures;
      ADD_FAILURE() << "'" << text.bytes << "': the quick reading declined but changed the value";
    }
    if (text.everyday && !quickTaken) {
      if (++everydayMissed <= kShownFailures) ADD_FAILURE() << "not taken: '" << text.bytes << "'";
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(everydayMissed, 0);
  EXPECT_GT(taken, kTexts / 2) << "the quick reading takes most texts of the everyday shapes";
}

// Values the target's frequency field meets and their neighbours: short
// decimals, exact binary fractions (among them every exact half of a
// decimal place), each nudged a few representable steps either way.
double someValue(Dice& dice) {
  double value = 0;
  const std::uint64_t raw = dice.bits();
  switch (dice.below(3)) {
    case 0:  // up to 12 digits with 0 to 9 decimals
      value = static_cast<double>(raw % 1000000000000u) / std::pow(10.0, dice.below(10));
      break;
    case 1:  // odd multiples of 2^-1 to 2^-30, below 2^40
      value = std::ldexp(static_cast<double>((raw % (std::uint64_t{1} << 40)) | 1), -1 - dice.below(30));
      break;
    default:  // any double of a magnitude from 2^-12 to 2^60
      value = std::ldexp(1.0 + static_cast<double>(raw >> 12) / 4503599627370496.0, dice.below(73) - 12);
      break;
  }
  for (int steps = dice.below(9) - 4; steps != 0; steps += steps < 0 ? 1 : -1) {
    value = std::nextafter(value, steps < 0 ? -INFINITY : INFINITY);
  }
  return dice.below(4) == 0 ? -value : value;
}

TEST(EverydayFixedWriter, GivesWhatTheRuleGivesAndTakesTheEverydayValues) {
  Dice dice(kSeed + 1);
  int failures = 0;
  int taken = 0;
  int fitting = 0;
  for (int i = 0; i < kValues && failures < kShownFailures; ++i) {
    const double value = someValue(dice);
    const auto width = static_cast<std::size_t>(1 + dice.below(19));
    const int decimals = dice.below(12);
    std::string quick(width, ' ');
    std::string general(width, ' ');
    const bool quickTaken = writeEverydayFixed(value, decimals, quick);
    writeFixedGeneral(value, decimals, general);
    if (quickTaken) {
      ++taken;
      if (quick != general) {
        ++failures;
        ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " (" << value << ") in " << width << "."
                      << decimals << ": quick '" << quick << "', rule '" << general << "'";
      }
    } else if (quick != std::string(width, ' ')) {
      ++failures;
      ADD_FAILURE() << value << ": the quick writing declined but wrote '" << quick << "'";
    }
    // A field the rule fills with a whole part of at least one, at up to
    // nine decimals, is everyday.
    const bool everyday = decimals <= kEverydayMostDecimals && general.find('*') == std::string::npos &&
                          std::fabs(value) >= 1.0 && std::fabs(value) < 0x1p52;
    if (everyday) {
      ++fitting;
      if (!quickTaken && ++failures <= kShownFailures) {
        ADD_FAILURE() << "not taken: " << value << " in " << width << "." << decimals;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(fitting, kValues / 10) << "the values fit their fields often enough to be a test";
  EXPECT_GE(taken, fitting);
}

// The values of 9 to 11 digits written as eight low digits and one to three
// above them (the target's frequency): each edge of that range, exact halves
// on either side of it, each number of decimals it takes, wider fields, and
// the values just outside it, which go the other ways; every one as the
// general rule writes it.
TEST(EverydayFixedWriter, NineToElevenDigitsAtTheirEdges) {
  struct Case {
    double value;
    std::size_t width;
    int decimals;
    std::string_view expected;
    bool taken;  // by the quick writing, one way or the other
  };
  const Case cases[] = {
      {12345.6789, 12, 5, " 12345.67890", true},
      {1000.0, 12, 5, "  1000.00000", true},             // 10^8 units, the fewest digits
      {999.99999, 12, 5, "   999.99999", true},          // one digit fewer: the other everyday way
      {999.999995, 12, 5, "  1000.00000", true},         // rounds up into the range
      {999999.99999, 12, 5, "999999.99999", true},       // the most digits
      {999999.999996, 12, 5, "************", false},     // rounds up out of the field
      {1000000.0, 12, 5, "************", false},
      {1234.5 + 0x1p-20, 12, 5, "  1234.50000", true},   // below half of the last decimal
      {1048576.015625, 12, 5, "************", false},    // seven whole digits
      {1048576.015625, 13, 5, "1048576.01563", true},    // an exact half, away from zero
      {524288.015625, 12, 5, "524288.01563", true},      // an exact half in the range
      {524288.046875, 12, 5, "524288.04688", true},
      {-12345.6789, 12, 5, "-12345.67890", true},        // negative: the other everyday way
      {123456789.0, 12, 1, " 123456789.0", true},
      {12345678.9, 12, 2, " 12345678.90", true},
      {1.5, 12, 8, "  1.50000000", true},                // 1.5 x 10^8 units, one whole digit
      {999.12345678, 12, 8, "999.12345678", true},
      {12345.6789, 19, 5, "        12345.67890", true},
      {12345.6789, 11, 5, "12345.67890", true},          // too narrow for the word and the table
      {12345.6789, 12, 0, "      12346.", true},         // no decimals: the other everyday way
      {123.456789012, 13, 9, "123.456789012", true},
  };
  for (const Case& c : cases) {
    const std::string blank(c.width, ' ');
    std::string general = blank;
    writeFixedGeneral(c.value, c.decimals, general);
    EXPECT_EQ(general, c.expected) << c.value << " in " << c.width << "." << c.decimals;
    std::string quick = blank;
    EXPECT_EQ(writeEverydayFixed(c.value, c.decimals, quick), c.taken) << c.value;
    EXPECT_EQ(quick, c.taken ? c.expected : blank) << c.value << " in " << c.width << "." << c.decimals;
    std::string whole(c.width, '#');
    formatFixed(c.value, c.decimals, whole);
    EXPECT_EQ(whole, c.expected) << c.value << " in " << c.width << "." << c.decimals;
  }
}

// Integer texts: blanks, maybe a sign, digits, now and then with one byte
// changed; the everyday ones are blanks and up to nine digits alone.
TEST(EverydayIntegerReader, GivesWhatTheRuleGivesAndTakesTheEverydayShape) {
  Dice dice(kSeed + 2);
  int failures = 0;
  for (int i = 0; i < kTexts && failures < kShownFailures; ++i) {
    std::string text(static_cast<std::size_t>(dice.below(4)), ' ');
    const bool signed_ = dice.below(4) == 0;
    if (signed_) text += dice.below(2) == 0 ? '-' : '+';
    const int digitCount = dice.below(12);
    for (int d = 0; d < digitCount; ++d) text += static_cast<char>('0' + dice.below(10));
    bool everyday = !signed_ && digitCount <= 9;
    if (dice.below(8) == 0 && !text.empty()) {
      static constexpr std::string_view kOthers = " +-.,	/:0a";
      text[static_cast<std::size_t>(dice.below(static_cast<int>(text.size())))] =
          kOthers[static_cast<std::size_t>(dice.below(static_cast<int>(kOthers.size())))];
      everyday = false;
    }
    constexpr std::int32_t kUntouched = -77;
    std::int32_t quick = kUntouched;
    std::int32_t general = kUntouched;
    const bool quickTaken = readEverydayInteger(text, quick);
    const bool generalAccepted = readIntegerGeneral(text, general);
    if (quickTaken ? !generalAccepted || quick != general : quick != kUntouched) {
      ++failures;
      ADD_FAILURE() << "'" << text << "': quick " << quickTaken << " " << quick << ", rule " << generalAccepted
                    << " " << general;
    }
    if (everyday && !quickTaken && ++failures <= kShownFailures) ADD_FAILURE() << "not taken: '" << text << "'";
  }
  EXPECT_EQ(failures, 0);
}

// The eight digits of one word against the printed number, as digit values
// and as text: every value below 10^5, the values around each lane's edge (a
// multiple of 100 or 10^4 and its neighbours), and a million anywhere below
// 10^8.
TEST(EightDigitText, GivesThePrintedDigits) {
  auto check = [](std::uint32_t value) {
    char printed[16];
    std::snprintf(printed, sizeof printed, "%08u", value);
    char text[8];
    storeTextOrder(eightDigitText(value), text);
    char digits[8];
    storeTextOrder(eightDigitValues(value), digits);
    for (std::size_t i = 0; i < 8; ++i) {
      if (digits[i] != printed[i] - '0') return false;
    }
    return std::string_view(text, 8) == std::string_view(printed, 8);
  };
  Dice dice(kSeed + 5);
  int failures = 0;
  auto expect = [&](std::uint32_t value) {
    if (!check(value) && ++failures <= kShownFailures) ADD_FAILURE() << value;
  };
  for (std::uint32_t value = 0; value < 100'000; ++value) expect(value);
  for (std::uint32_t high = 0; high < 10'000; ++high) {
    for (const std::uint32_t low : {0u, 1u, 99u, 100u, 9899u, 9900u, 9999u}) expect(high * 10'000 + low);
  }
  for (int i = 0; i < 1'000'000; ++i) expect(static_cast<std::uint32_t>(dice.below(100'000'000)));
  EXPECT_EQ(failures, 0);
}

// Integer values around the everyday ones and anywhere, in fields of no
// column to twelve: first every value from -1 to 10^4 at every width, then
// values drawn at random. Each field stands between guard columns that no
// writing may touch.
TEST(EverydayIntegerWriter, GivesWhatTheRuleGivesAndTakesTheEverydayValues) {
  constexpr std::size_t kGuard = 4;
  int failures = 0;
  auto check = [&](std::int32_t value, std::size_t width) {
    std::string quick(kGuard + width + kGuard, '#');
    quick.replace(kGuard, width, width, ' ');
    std::string general = quick;
    const std::string blank = quick;
    const bool quickTaken = writeEverydayInteger(value, std::span<char>(quick.data() + kGuard, width));
    writeIntegerGeneral(value, std::span<char>(general.data() + kGuard, width));
    if (quickTaken ? quick != general : quick != blank) {
      if (++failures <= kShownFailures) {
        ADD_FAILURE() << value << " in " << width << ": quick '" << quick << "' (taken " << quickTaken << "), rule '"
                      << general << "'";
      }
    }
    const bool everyday = (value >= 0 && value < 10 && width >= 1) || (value >= 10 && value < 100 && width >= 2) ||
                          (value >= 100 && value < 1000 && width >= 3) || (value >= 1000 && value < 10000 && width >= 4);
    if (everyday && !quickTaken && ++failures <= kShownFailures) {
      ADD_FAILURE() << "not taken: " << value << " in " << width;
    }
  };
  for (std::int32_t value = -1; value <= 10000; ++value) {
    for (std::size_t width = 0; width <= 12; ++width) check(value, width);
  }
  Dice dice(kSeed + 3);
  for (int i = 0; i < kValues && failures < kShownFailures; ++i) {
    const int shape = dice.below(4);
    const auto value = shape == 0   ? static_cast<std::int32_t>(dice.bits())
                       : shape == 1 ? static_cast<std::int32_t>(dice.below(12000)) - 1000
                                    : static_cast<std::int32_t>(dice.below(230)) - 110;
    check(value, static_cast<std::size_t>(dice.below(13)));
  }
  EXPECT_EQ(failures, 0);
}

// The two columns of each value below 100, as an Integer field shows it.
TEST(SmallNumberTexts, GiveThePrintedNumberWithZeroBlank) {
  for (std::size_t value = 0; value < 100; ++value) {
    char printed[4];
    std::snprintf(printed, sizeof printed, "%2zu", value);
    const std::string_view expected = value == 0 ? "  " : std::string_view(printed, 2);
    char text[2];
    putSmallNumber(text, value);
    EXPECT_EQ(std::string_view(text, 2), expected) << value;
  }
}

// The worked line's frequency and the shapes around the fast paths' edges,
// each by both roads.
TEST(EverydayFixed, EdgesOfTheShape) {
  struct Case {
    std::string_view text;
    bool taken;
  };
  const Case cases[] = {
      {"12.3456789", true},        {"-900.00000", true},        {"", true},
      {"    ", true},              {" -", true},                {".", true},
      {"0000000000000000", true},  {"9007199254740992", true},  {"9007199254740993", false},
      {"123456789012345.", true},  {".123456789012345", true},  {"1234567890123456.", false},
      {"       -12345.67", true},  {"  -1234567890.12", true},  {"      -12345.6789", false},
      {"          -12.5", true},   {"   -1234.567", true},
      {"1.2.3", false},            {"1 2", false},              {"\t1", false},
      {"1E5", false},              {"1+5", false},              {"- 1", false},
      {"inf", false},              {"nan", false},              {"1,5", false},
  };
  for (const Case& c : cases) {
    for (int decimals : {0, 7, 19}) {
      double quick = 0.0;
      double general = 0.0;
      const bool generalAccepted = readFixedGeneral(c.text, decimals, general);
      EXPECT_EQ(readEverydayFixed(c.text, decimals, quick), c.taken) << "'" << c.text << "'";
      if (c.taken) {
        EXPECT_TRUE(generalAccepted) << "'" << c.text << "'";
        EXPECT_EQ(bitsOf(quick), bitsOf(general)) << "'" << c.text << "' at " << decimals;
      }
    }
  }
}

}  // namespace
}  // namespace zeph::formats
