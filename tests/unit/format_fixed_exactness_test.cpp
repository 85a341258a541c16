// formatFixed checked against a plain decimal reference: the double's exact
// decimal expansion, built digit by digit, rounded as a person would round it
// on paper (look at the first dropped digit: 5 or more goes away from zero).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "formats/field_writers.h"

namespace zeph::formats {
namespace {

// A natural number in base 10^9, least significant limb first.
class Decimal {
 public:
  explicit Decimal(std::uint64_t value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += std::uint64_t{limb} * factor;
      limb = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
    for (; carry != 0; carry /= kBase) limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      text += std::string(9 - part.size(), '0') + part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// The exact value of a finite double's magnitude as decimal digits, with
// `fractionDigits` of them after the point.
struct ExactDecimal {
  std::string digits;
  std::size_t fractionDigits = 0;
};

ExactDecimal exactDecimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) significand |= std::uint64_t{1} << 52;
  int exponent = (biased == 0 ? 1 : biased) - 1075;  // |value| = significand x 2^exponent

  Decimal number(significand);
  ExactDecimal exact;
  if (exponent >= 0) {
    for (; exponent >= 30; exponent -= 30) number.multiplyBy(1u << 30);
    number.multiplyBy(1u << exponent);
  } else {
    // significand / 2^n = significand x 5^n / 10^n
    exact.fractionDigits = static_cast<std::size_t>(-exponent);
    for (int n = -exponent; n > 0; n -= 13) {
      std::uint32_t power = 1;
      for (int k = 0; k < std::min(n, 13); ++k) power *= 5;
      number.multiplyBy(power);
    }
  }
  exact.digits = number.digits();
  while (exact.fractionDigits > 0 && exact.digits.size() > 1 && exact.digits.back() == '0') {
    exact.digits.pop_back();
    --exact.fractionDigits;
  }
  return exact;
}

// The field as the fixed-point rule writes it, from the exact expansion.
std::string referenceField(double value, const ExactDecimal& exact, std::size_t width, int decimals) {
  if (std::isinf(value)) {
    const std::string word = value < 0 ? " -Infinity" : " Infinity";
    return word.size() > width ? std::string(width, '*') : word + std::string(width - word.size(), ' ');
  }
  std::string digits = exact.digits;
  std::size_t fraction = exact.fractionDigits;
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  const auto wanted = static_cast<std::size_t>(decimals);
  if (fraction < wanted) digits.append(wanted - fraction, '0'), fraction = wanted;

  // Keep `decimals` digits after the point; the first dropped digit decides.
  const std::size_t kept = digits.size() - fraction + wanted;
  const bool roundUp = kept < digits.size() && digits[kept] >= '5';
  digits.resize(kept);
  if (roundUp) {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(0, "1");
    } else {
      ++digits[at - 1];
    }
  }

  std::string whole = digits.substr(0, digits.size() - wanted);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::string sign = std::signbit(value) && !zero ? "-" : "";
  const std::string tail = "." + digits.substr(digits.size() - wanted);

  std::string text = sign + (whole.empty() ? "0" : whole) + tail;
  if (text.size() > width && whole.empty()) text = sign + tail;  // the lone 0 gives way
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

std::string written(double value, std::size_t width, int decimals) {
  std::string field(width, '#');
  formatFixed(value, decimals, field);
  return field;
}

struct Shape {
  std::size_t width;
  int decimals;
};
// The frequency field first; then narrow and wide fields, no decimals, and
// fields too narrow for the leading zero.
constexpr Shape kShapes[] = {{12, 5}, {10, 0}, {6, 5}, {7, 5}, {9, 3}, {15, 8}, {19, 10}, {19, 17}, {19, 18}};
constexpr Shape kFrequency[] = {{12, 5}};
constexpr Shape kFrequencyAndWide[] = {{12, 5}, {19, 10}};

class FormatFixedExactness : public testing::Test {
 protected:
  // Compares every shape for one value; stops reporting after a few failures.
  void check(double value, std::span<const Shape> shapes = kShapes) {
    const ExactDecimal exact = exactDecimal(value);
    for (const Shape& shape : shapes) {
      const std::string expected = referenceField(value, exact, shape.width, shape.decimals);
      const std::string actual = written(value, shape.width, shape.decimals);
      if (actual == expected) continue;
      if (++failures_ <= 10) {
        ADD_FAILURE() << (std::signbit(value) ? "-" : "") << exact.digits << " x 10^-" << exact.fractionDigits
                      << " in " << shape.width << "." << shape.decimals << ": wrote '" << actual
                      << "', expected '" << expected << "'";
      }
    }
    ++checked_;
  }

  int failures_ = 0;
  int checked_ = 0;
};

TEST_F(FormatFixedExactness, ReferenceAgreesWithKnownFields) {
  // The reference itself, on fields worked out by hand.
  const ExactDecimal half = exactDecimal(0.015625);
  EXPECT_EQ(half.digits, "15625");
  EXPECT_EQ(half.fractionDigits, 6u);
  EXPECT_EQ(referenceField(0.015625, half, 12, 5), "     0.01563");
  EXPECT_EQ(referenceField(-0.000005, exactDecimal(-0.000005), 12, 5), "    -0.00001");
  EXPECT_EQ(referenceField(999999.999996, exactDecimal(999999.999996), 12, 5), "************");
  EXPECT_EQ(referenceField(0.5, exactDecimal(0.5), 6, 5), ".50000");
  EXPECT_EQ(exactDecimal(std::ldexp(1.0, 70)).digits, "1180591620717411303424");
  EXPECT_EQ(exactDecimal(std::numeric_limits<double>::denorm_min()).fractionDigits, 1074u);
}

TEST_F(FormatFixedExactness, RandomDoublesOfEveryMagnitude) {
  std::mt19937_64 random(1234567);
  auto withSign = [&](double value) { return random() % 2 ? -value : value; };
  auto nudged = [&](double value) {
    for (int steps = static_cast<int>(random() % 4); steps > 0; --steps) {
      value = std::nextafter(value, random() % 2 ? INFINITY : -INFINITY);
    }
    return value;
  };
  // Where the field's decisions lie: halves of the last decimal, the largest
  // and most negative values that fit, and powers of ten.
  const double edges[] = {999999.999995, 99999.999995, 1e6,         1e5, 0.000005,
                          0.000015,      9.999995,     99999.99999, 0.5};

  for (int i = 0; i < 120000; ++i) {
    double value = 0;
    switch (i % 8) {
      case 0:
      case 1:  // any magnitude from 2^-30 up to about 4 million
        value = std::ldexp(static_cast<double>((random() >> 11) | (std::uint64_t{1} << 52)),
                           -83 + static_cast<int>(random() % 53));
        break;
      case 2:  // beside a half of the fifth decimal, anywhere up to a million
        value = nudged(static_cast<double>(2 * (random() % 100000000000) + 1) / 200000.0);
        break;
      case 3:  // beside a half of the fifth decimal, small values
        value = nudged(static_cast<double>(2 * (random() % 1000) + 1) / 200000.0);
        break;
      case 4:  // tiny normal values, and subnormals
        value = std::bit_cast<double>((random() >> 1) % (std::uint64_t{1000} << 52));
        if (i % 16 == 4) value = std::bit_cast<double>(random() % (std::uint64_t{1} << 52));
        break;
      case 5:  // around the edges of the field, a few dozen steps out
        value = edges[random() % std::size(edges)];
        for (int up = static_cast<int>(random() % 64); up > 0; --up) value = std::nextafter(value, HUGE_VAL);
        for (int down = static_cast<int>(random() % 64); down > 0; --down) value = std::nextafter(value, 0.0);
        break;
      case 6:  // a short decimal, as a read frequency times 1000 gives
        value = static_cast<double>(random() % 10000000000) / 1e7 * 1000.0;
        break;
      default:  // any finite double
        do value = std::bit_cast<double>(random()); while (!std::isfinite(value));
        break;
    }
    check(withSign(value));
  }
  for (const double value : {HUGE_VAL, -HUGE_VAL, 0.0, -0.0}) check(value);
  EXPECT_EQ(failures_, 0) << "of " << checked_ << " values";
}

// Every q/64 has six decimals ending in 5 when q is odd: an exact half of the
// fifth decimal, where rounding to even would differ.
TEST_F(FormatFixedExactness, EverySixtyFourthIsRoundedAwayFromZero) {
  // All of them up to 2048 in magnitude; beyond, all 64 for whole parts at the
  // limits of the field, just past them, and at random below a million.
  for (int q = -64 * 2048; q <= 64 * 2048; ++q) check(q / 64.0, kFrequency);

  std::mt19937_64 random(64);
  std::vector<long long> wholes = {99990,  99998,  99999,   100000,  100001,  999990,
                                   999998, 999999, 1000000, 1000001, 10000000};
  for (int i = 0; i < 2000; ++i) wholes.push_back(static_cast<long long>(random() % 1000000));
  for (const long long whole : wholes) {
    for (int q = 0; q < 64; ++q) {
      const double value = static_cast<double>(whole) + q / 64.0;
      check(value, kFrequencyAndWide);
      check(-value, kFrequencyAndWide);
    }
  }
  EXPECT_EQ(failures_, 0) << "of " << checked_ << " values";
}

}  // namespace
}  // namespace zeph::formats
