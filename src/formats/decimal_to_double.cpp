#include "formats/decimal_to_double.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "formats/binary64.h"
#include "formats/powers_of_ten.h"

namespace zeph::formats {
namespace {

// Every whole number up to 2^53 is a double; scaled by an exact power of ten
// it gives the correctly rounded value in one operation.
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << binary64::kSignificandBits;
constexpr int kExactDecades = static_cast<int>(kExactPowersOfTen.size()) - 1;

// Outside these bounds the result is decided by the digit count alone: at
// least 10^309 overflows, below 10^-324 rounds to zero (under half of the
// smallest subnormal, 4.9e-324).
constexpr int kOverflowDecade = 309;
constexpr int kUnderflowDecade = -324;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An unsigned integer of fixed capacity, ample for 10^343 shifted by 64 bits.
// Little-endian 32-bit limbs; `size` limbs are in use, the top one non-zero.
class BigNatural {
 public:
  explicit BigNatural(std::uint64_t value) {
    while (value != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfTen(int exponent) {
    for (; exponent >= 9; exponent -= 9) multiplyBy(1000000000u);
    static constexpr std::uint32_t kSmall[9] = {1, 10, 100, 1000, 10000, 100000,
                                                1000000, 10000000, 100000000};
    multiplyBy(kSmall[exponent]);
  }

  void shiftLeft(int bits) {
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    if (bitShift != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const std::uint32_t limb = limbs_[i];
        limbs_[i] = (limb << bitShift) | carry;
        carry = limb >> (32 - bitShift);
      }
      if (carry != 0) limbs_[size_++] = carry;
    }
    if (limbShift != 0 && size_ != 0) {
      std::copy_backward(limbs_.begin(), limbs_.begin() + size_, limbs_.begin() + size_ + limbShift);
      std::fill(limbs_.begin(), limbs_.begin() + limbShift, 0u);
      size_ += limbShift;
    }
  }

  void shiftRightOne() {
    for (int i = 0; i < size_; ++i) {
      const std::uint32_t above = i + 1 < size_ ? limbs_[i + 1] : 0;
      limbs_[i] = (limbs_[i] >> 1) | (above << 31);
    }
    trim();
  }

  int bitLength() const {
    if (size_ == 0) return 0;
    return (size_ - 1) * 32 + std::bit_width(limbs_[size_ - 1]);
  }

  bool isZero() const { return size_ == 0; }

  bool atLeast(const BigNatural& other) const {
    if (size_ != other.size_) return size_ > other.size_;
    for (int i = size_ - 1; i >= 0; --i) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
    }
    return true;
  }

  // Requires *this >= other.
  void subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - borrow - (i < other.size_ ? other.limbs_[i] : 0);
      borrow = difference < 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
  }

  // The 64 bits below and including the top bit, and whether any bit beneath
  // them is set. Requires bitLength() >= 64.
  std::uint64_t topSixtyFourBits(bool& lowerBitsSet) const {
    const int drop = bitLength() - 64;
    std::uint64_t top = 0;
    for (int bit = 63; bit >= 0; --bit) top = (top << 1) | bitAt(drop + bit);
    lowerBitsSet = false;
    for (int bit = 0; bit < drop && !lowerBitsSet; ++bit) lowerBitsSet = bitAt(bit);
    return top;
  }

  std::uint64_t low64() const {
    std::uint64_t value = 0;
    for (int i = std::min(size_, 2) - 1; i >= 0; --i) value = (value << 32) | limbs_[i];
    return value;
  }

 private:
  bool bitAt(int index) const { return (limbs_[index / 32] >> (index % 32)) & 1u; }
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, 48> limbs_{};
  int size_ = 0;
};

constexpr int kWordBits = 64;
constexpr int kTopBit = kWordBits - 1;
constexpr std::uint64_t kHalfWord = std::uint64_t{1} << kTopBit;

// Rounds (significand + a fraction that is non-zero when `sticky`) x 2^binaryExponent
// to the nearest double, ties to even, subnormals included; +infinity on overflow.
double roundToDouble(std::uint64_t significand, int binaryExponent, bool sticky) {
  const int leadingZeros = std::countl_zero(significand);
  significand <<= leadingZeros;
  binaryExponent -= leadingZeros;
  const int topExponent = binaryExponent + kTopBit;
  if (topExponent > binary64::kMaxExponent) return kInfinity;

  // Bits below the last place a double can hold at this magnitude.
  const int dropped = topExponent >= binary64::kMinNormalExponent ? kWordBits - binary64::kSignificandBits
                                                                  : binary64::kSubnormalUnitExponent - binaryExponent;
  if (dropped > kWordBits) return 0.0;
  std::uint64_t kept;
  bool aboveHalf;
  bool exactHalf;
  if (dropped == kWordBits) {
    kept = 0;
    aboveHalf = significand > kHalfWord || (significand == kHalfWord && sticky);
    exactHalf = significand == kHalfWord && !sticky;
  } else {
    kept = significand >> dropped;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    aboveHalf = rest > half || (rest == half && sticky);
    exactHalf = rest == half && !sticky;
  }
  if (aboveHalf || (exactHalf && (kept & 1) != 0)) ++kept;
  // At most 2^53 with its last place at 2^-1074 or above, a power of two
  // a double holds: the product is exact, or too large and then infinite.
  return static_cast<double>(kept) * binary64::powerOfTwo(binaryExponent + dropped);
}

int decimalDigitCount(std::uint64_t value) {
  int count = 0;
  for (; value != 0; value /= 10) ++count;
  return count;
}

}  // namespace

double decimalToDouble(std::uint64_t digits, int exponent10) {
  if (digits == 0) return 0.0;
  if (digits <= kLargestExactInteger && exponent10 >= -kExactDecades && exponent10 <= kExactDecades) {
    const double whole = static_cast<double>(digits);
    return exponent10 >= 0 ? whole * kExactPowersOfTen[exponent10] : whole / kExactPowersOfTen[-exponent10];
  }

  const int magnitudeDecade = decimalDigitCount(digits) - 1 + exponent10;
  if (magnitudeDecade >= kOverflowDecade) return kInfinity;
  if (magnitudeDecade < kUnderflowDecade) return 0.0;

  if (exponent10 >= 0) {
    BigNatural product(digits);
    product.multiplyByPowerOfTen(exponent10);
    const int length = product.bitLength();
    // The whole product fits one word: it is the significand itself, with
    // nothing below it.
    constexpr int kUnscaled = 0;
    constexpr bool kNothingBelow = false;
    if (length <= 64) return roundToDouble(product.low64(), kUnscaled, kNothingBelow);
    bool sticky = false;
    const std::uint64_t top = product.topSixtyFourBits(sticky);
    return roundToDouble(top, length - 64, sticky);
  }

  // digits / 10^-exponent10: scale the dividend by 2^shift so that the
  // quotient has 63 or 64 bits, divide bit by bit, keep the remainder as the
  // sticky bit.
  BigNatural divisor(1);
  divisor.multiplyByPowerOfTen(-exponent10);
  BigNatural remainder(digits);
  const int shift = 63 + divisor.bitLength() - remainder.bitLength();
  remainder.shiftLeft(shift);
  divisor.shiftLeft(63);
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (remainder.atLeast(divisor)) {
      remainder.subtract(divisor);
      quotient |= std::uint64_t{1} << bit;
    }
    divisor.shiftRightOne();
  }
  return roundToDouble(quotient, -shift, !remainder.isZero());
}

}  // namespace zeph::formats
