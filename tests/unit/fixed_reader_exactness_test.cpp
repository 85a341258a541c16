// The Fixed reader and its decimal-to-double conversion checked against the C
// library's correctly rounded strtod on many seeded random inputs, and against
// known answers right at and beside the halfway points between doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "formats/decimal_to_double.h"
#include "formats/field_readers.h"
#include "support/exact_reference.h"

namespace zeph::formats {
namespace {

constexpr int kDecimals = 7;  // the frequency field is Fixed 10.7
constexpr std::size_t kFieldWidth = 10;

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

double referenceValue(const std::string& plain) { return reference::correctlyRounded(plain); }

// One random field text and the same number written plainly as
// "[-]DIGITSeEXP", with the implied decimals already applied.
struct RandomField {
  std::string text;
  std::string plain;
  bool zeroMantissa = true;
  long long scale = 0;  // the power of ten applied to the digits
  std::uint64_t digits = 0;
};

class FieldGenerator {
 public:
  explicit FieldGenerator(std::uint64_t seed) : random_(seed) {}

  RandomField next() {
    for (;;) {
      RandomField field = attempt();
      if (field.text.size() <= kFieldWidth) return field;
    }
  }

 private:
  int below(int bound) { return static_cast<int>(random_() % static_cast<std::uint64_t>(bound)); }
  bool chance(int percent) { return below(100) < percent; }
  char digit() { return static_cast<char>('0' + below(10)); }

  // An exponent value: mostly small, often near the ends of the double range,
  // sometimes absurdly large.
  long long exponentValue() {
    switch (below(4)) {
      case 0: return below(30);
      case 1: return 280 + below(60);
      case 2: return below(1000);
      default: return static_cast<long long>(random_() % 100000000);
    }
  }

  RandomField attempt() {
    RandomField field;
    std::string& text = field.text;

    // Leading fillers: blanks and the control bytes taken for blanks.
    static constexpr char kFillers[] = {' ', ' ', ' ', '\t', '\n', '\v', '\f', '\r'};
    for (int n = below(3); n > 0; --n) text += kFillers[below(sizeof kFillers)];

    const int signChoice = below(3);
    const bool negative = signChoice == 2;
    if (signChoice != 0) text += negative ? '-' : '+';

    // Mantissa: digits with at most one point.
    std::string digits;
    const int digitCount = below(11);
    const int pointAt = chance(50) ? below(digitCount + 1) : -1;
    int afterPoint = 0;
    const bool manyZeros = chance(20);
    for (int i = 0; i <= digitCount; ++i) {
      if (i == pointAt) text += '.';
      if (i == digitCount) break;
      const char d = manyZeros && chance(70) ? '0' : digit();
      text += d;
      digits += d;
      if (pointAt >= 0 && i >= pointAt) ++afterPoint;
    }
    const bool mantissaWritten = digitCount > 0 || pointAt >= 0;

    // Exponent: a letter with an optional sign, or a bare sign. A bare sign
    // with nothing before it would be the number's own sign.
    long long exponent = 0;
    const int form = below(4);
    if (form != 0) {
      static constexpr char kLetters[] = {'E', 'e', 'D', 'd', 'Q', 'q'};
      bool exponentNegative = false;
      if (form == 3 && (mantissaWritten || signChoice != 0)) {
        exponentNegative = chance(50);
        text += exponentNegative ? '-' : '+';
      } else {
        text += kLetters[below(sizeof kLetters)];
        if (chance(60)) {
          exponentNegative = chance(55);
          text += exponentNegative ? '-' : '+';
        }
      }
      if (chance(90)) {
        exponent = exponentValue();
        std::string written = std::to_string(exponent);
        if (chance(15)) written.insert(0, "0");
        text += written;
      }
      if (exponentNegative) exponent = -exponent;
    }

    // Blanks anywhere, never read as zeros.
    for (int n = chance(40) ? below(4) : 0; n > 0; --n) {
      text.insert(text.begin() + below(static_cast<int>(text.size()) + 1), ' ');
    }

    field.zeroMantissa = digits.find_first_not_of('0') == std::string::npos;
    field.scale = exponent - (pointAt >= 0 ? afterPoint : kDecimals);
    field.digits = digits.empty() ? 0 : std::stoull(digits);
    field.plain = (negative ? "-" : "") + (digits.empty() ? std::string("0") : digits) + "e" +
                  std::to_string(field.scale);
    return field;
  }

  std::mt19937_64 random_;
};

TEST(FixedReaderExactness, RandomFieldsMatchCorrectlyRoundedStrtod) {
  FieldGenerator generator(20080901);
  int singleOperation = 0, multiPrecision = 0, overflowed = 0, vanished = 0, subnormal = 0, zeroMantissa = 0;
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 20; ++i) {
    const RandomField field = generator.next();
    double value = 0.0;
    const bool accepted = readFixed(field.text, kDecimals, value);
    // The reference reader, which takes the text apart on its own, must come
    // to the same number as the generator that built it.
    const reference::FixedReading byGrammar = reference::readFixedReference(field.text, kDecimals);
    if (field.zeroMantissa) {
      ++zeroMantissa;
      const bool ok = accepted && bitsOf(value) == bitsOf(0.0);
      failures += !ok;
      EXPECT_TRUE(ok) << "'" << field.text << "' must read as +0.0";
      EXPECT_TRUE(byGrammar.accepted && bitsOf(byGrammar.value) == bitsOf(0.0))
          << "reference on '" << field.text << "'";
      continue;
    }
    const bool exactOperands = field.digits <= (std::uint64_t{1} << 53) && std::llabs(field.scale) <= 22;
    ++(exactOperands ? singleOperation : multiPrecision);
    const double expected = referenceValue(field.plain);
    if (std::isinf(expected)) {
      ++overflowed;
      failures += accepted;
      EXPECT_FALSE(accepted) << "'" << field.text << "' (" << field.plain << ") overflows";
      EXPECT_FALSE(byGrammar.accepted) << "reference on '" << field.text << "' gave " << byGrammar.plain;
      continue;
    }
    vanished += expected == 0.0;
    subnormal += std::fpclassify(expected) == FP_SUBNORMAL;
    const bool ok = accepted && bitsOf(value) == bitsOf(expected);
    failures += !ok;
    EXPECT_TRUE(ok) << "'" << field.text << "' (" << field.plain << "): got "
                    << (accepted ? std::to_string(value) : "rejection") << ", expected " << expected;
    EXPECT_TRUE(byGrammar.accepted && bitsOf(byGrammar.value) == bitsOf(expected))
        << "reference on '" << field.text << "' (" << field.plain << ") gave " << byGrammar.plain;
  }
  // The generator must reach every regime the reader distinguishes.
  EXPECT_GT(singleOperation, 10000);
  EXPECT_GT(multiPrecision, 10000);
  EXPECT_GT(overflowed, 1000);
  EXPECT_GT(vanished, 1000);
  EXPECT_GT(subnormal, 200);
  EXPECT_GT(zeroMantissa, 1000);
}

// The bits of a result, or nothing for an overflow.
std::optional<std::uint64_t> resultBits(std::optional<double> value) {
  if (!value || std::isinf(*value)) return std::nullopt;
  return bitsOf(*value);
}

void expectDecimal(std::uint64_t digits, int exponent10, std::optional<double> expected) {
  const std::string plain = std::to_string(digits) + "e" + std::to_string(exponent10);
  // The known answer and the C library must agree, or the case itself is wrong.
  ASSERT_EQ(resultBits(referenceValue(plain)), resultBits(expected)) << plain;
  ASSERT_EQ(resultBits(decimalToDouble(digits, exponent10)), resultBits(expected)) << plain;
}

TEST(DecimalToDouble, RandomDigitsAndExponentsMatchStrtod) {
  std::mt19937_64 random(8092);
  for (int i = 0; i < 200000; ++i) {
    const int digitCount = 1 + static_cast<int>(random() % 19);
    std::uint64_t digits = 0;
    for (int d = 0; d < digitCount; ++d) digits = digits * 10 + random() % 10;
    const int exponent10 = -360 + static_cast<int>(random() % 681);
    const double library = referenceValue(std::to_string(digits) + "e" + std::to_string(exponent10));
    expectDecimal(digits, exponent10, std::isinf(library) ? std::nullopt : std::optional<double>(library));
    if (HasFatalFailure()) return;
  }
}

// The exact decimal expansion of the point halfway between a non-negative
// finite double and the next one up. The long double of this platform holds
// it exactly, and the C library prints it exactly.
struct Expansion {
  std::uint64_t leading19;  // the first 19 significant digits
  int exponent10;           // leading19 x 10^exponent10 is the truncated value
  bool exact;               // nothing follows the 19 digits
};

Expansion halfwayAbove(double lower) {
  static_assert(LDBL_MANT_DIG >= 64);
  const int gapExponent = lower < DBL_MIN ? -1075 : std::ilogb(lower) - 53;
  const long double midpoint = static_cast<long double>(lower) + std::ldexp(1.0L, gapExponent);
  char text[900];
  std::snprintf(text, sizeof text, "%.800Le", midpoint);
  std::string digits;
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at != '.') digits += *at;
  }
  const int exponent = std::atoi(at + 1);
  return {std::stoull(digits.substr(0, 19)), exponent - 18,
          digits.find_first_not_of('0', 19) == std::string::npos};
}

TEST(DecimalToDouble, BesideEachHalfwayPoint) {
  std::mt19937_64 random(2008);
  std::vector<double> lowers = {0.0,
                                std::numeric_limits<double>::denorm_min(),
                                std::nextafter(DBL_MIN, 0.0),
                                DBL_MIN,
                                std::nextafter(DBL_MAX, 0.0),
                                DBL_MAX,
                                1.0,
                                std::nextafter(1.0, 0.0),
                                9007199254740992.0,
                                1e23,
                                5e-324 * 3};
  for (int i = 0; i < 30000; ++i) {
    std::uint64_t bits = random() >> 1;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (i % 10 == 0) bits = fraction;                                  // subnormal
    if (i % 10 == 1) bits = fraction | (std::uint64_t{0x7fe} << 52);  // near the top
    if ((bits >> 52) == 0x7ff) continue;
    lowers.push_back(std::bit_cast<double>(bits));
  }
  for (const double lower : lowers) {
    const double upper = std::nextafter(lower, INFINITY);
    const std::optional<double> upperOrOverflow =
        std::isinf(upper) ? std::nullopt : std::optional<double>(upper);
    const Expansion half = halfwayAbove(lower);
    SCOPED_TRACE(testing::Message() << "halfway above " << lower);
    if (half.exact) {
      const bool lowerIsEven = (bitsOf(lower) & 1) == 0;
      expectDecimal(half.leading19, half.exponent10,
                    lowerIsEven ? std::optional<double>(lower) : upperOrOverflow);
      continue;
    }
    expectDecimal(half.leading19, half.exponent10, lower);
    std::uint64_t above = half.leading19 + 1;
    int aboveExponent = half.exponent10;
    if (above == 10000000000000000000u) above /= 10, ++aboveExponent;
    expectDecimal(above, aboveExponent, upperOrOverflow);
    if (HasFatalFailure()) return;
  }
}

// Values exactly halfway between two doubles that a 19-digit decimal can
// write: odd x 2^j with a 54-bit odd number. Ties go to the even neighbour.
TEST(DecimalToDouble, ExactHalfwayPointsTieToEven) {
  std::mt19937_64 random(1005);
  const std::uint64_t low54 = std::uint64_t{1} << 53;
  int checked = 0;
  for (int i = 0; i < 40000; ++i) {
    // odd = r x 5^t, so odd x 2^j = (r x 2^(j-t)) x 10^t for j >= t; and
    // odd x 2^-s = (odd x 5^s) x 10^-s.
    std::uint64_t odd;
    std::uint64_t digits;
    int exponent10;
    int binaryExponent;
    if (i % 4 != 0) {
      const int t = static_cast<int>(random() % 23);
      std::uint64_t power = 1;
      for (int k = 0; k < t; ++k) power *= 5;
      const std::uint64_t first = (low54 + power - 1) / power, last = (2 * low54 - 1) / power;
      std::uint64_t r = first + random() % (last - first + 1);
      if (r % 2 == 0) r = r + 1 <= last ? r + 1 : r - 1;
      if (r < first) continue;
      odd = r * power;
      const int room = 63 - std::bit_width(r);
      const int shift = static_cast<int>(random() % (room + 1));
      digits = r << shift;
      exponent10 = t;
      binaryExponent = t + shift;
    } else {
      const int s = 1 + static_cast<int>(random() % 3);
      odd = low54 + 1 + 2 * (random() % (low54 / 2));
      digits = odd;
      for (int k = 0; k < s; ++k) digits *= 5;
      exponent10 = -s;
      binaryExponent = -s;
    }
    ASSERT_TRUE(odd % 2 == 1 && odd >= low54 && odd < 2 * low54);
    const bool upIsEven = ((odd + 1) / 2) % 2 == 0;
    const double expected = std::ldexp(static_cast<double>(upIsEven ? odd + 1 : odd - 1), binaryExponent);
    expectDecimal(digits, exponent10, expected);
    if (HasFatalFailure()) return;
    ++checked;
  }
  EXPECT_GT(checked, 30000);
}

TEST(DecimalToDouble, ExtremesOfTheRange) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  // Half the smallest subnormal is 2.4703282292062327208...e-324.
  expectDecimal(24703282292062327, -340, 0.0);
  expectDecimal(24703282292062328, -340, smallest);
  expectDecimal(1, -400, 0.0);
  expectDecimal(9999999999999999999u, -344, 0.0);
  // Halfway from DBL_MAX to 2^1024 is 1.7976931348623158079...e308.
  expectDecimal(17976931348623158, 292, DBL_MAX);
  expectDecimal(17976931348623159, 292, std::nullopt);
  expectDecimal(1, 309, std::nullopt);
  expectDecimal(9999999999999999999u, 290, std::nullopt);
  expectDecimal(0, 400, 0.0);
  expectDecimal(0, -400, 0.0);
}

}  // namespace
}  // namespace zeph::formats
