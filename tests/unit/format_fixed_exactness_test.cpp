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
#include "support/exact_reference.h"

namespace zeph::formats {
namespace {

using reference::ExactDecimal;
using reference::exactDecimal;

std::string referenceField(double value, const ExactDecimal& exact, std::size_t width, int decimals) {
  return reference::fixedFieldReference(value, exact, width, decimals);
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
