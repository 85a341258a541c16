// The fields of a double (IEEE 754 binary64): 1 sign bit, 11 exponent bits,
// 52 fraction bits. A normal double is (2^52 + fraction) x 2^(exponent - 1075),
// a subnormal one fraction x 2^-1074.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace zeph::formats::binary64 {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::radix == 2);

// Bits of the significand, the leading one included, and of its stored fraction.
inline constexpr int kSignificandBits = std::numeric_limits<double>::digits;  // 53
inline constexpr int kFractionBits = kSignificandBits - 1;                    // 52
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
// The stored exponent above the fraction, and the sign bit above it.
inline constexpr int kExponentBits = 11;
inline constexpr std::uint64_t kExponentMask = (std::uint64_t{1} << kExponentBits) - 1;
inline constexpr int kSignBitIndex = kFractionBits + kExponentBits;  // 63

// The power of two of the leading bit: from 2^-1022 for the smallest normal
// double to 2^1023 for the largest.
inline constexpr int kMaxExponent = std::numeric_limits<double>::max_exponent - 1;  // 1023
inline constexpr int kMinNormalExponent = std::numeric_limits<double>::min_exponent - 1;  // -1022
inline constexpr int kExponentBias = kMaxExponent;
// The weight of the last significand bit of a subnormal double, 2^-1074.
inline constexpr int kSubnormalUnitExponent = kMinNormalExponent - kFractionBits;
// Subtracted from the stored exponent of a normal double to give the weight
// of its last significand bit.
inline constexpr int kUnitExponentOffset = kExponentBias + kFractionBits;  // 1075

static_assert(kMaxExponent == 1023 && kMinNormalExponent == -1022 && kSubnormalUnitExponent == -1074 &&
              kUnitExponentOffset == 1075);

// 2^exponent, from the smallest subnormal 2^-1074 to 2^1023, built from its
// bits: a normal power has only its exponent field set, a subnormal one a
// single fraction bit.
constexpr double powerOfTwo(int exponent) {
  const std::uint64_t bits = exponent >= kMinNormalExponent
                                 ? static_cast<std::uint64_t>(exponent + kExponentBias) << kFractionBits
                                 : std::uint64_t{1} << (exponent - kSubnormalUnitExponent);
  return std::bit_cast<double>(bits);
}

}  // namespace zeph::formats::binary64
