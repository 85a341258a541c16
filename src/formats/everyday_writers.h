// The quick writing of the everyday field values, into fields that are
// blank. The general writers stay the rule; these are only a shorter way to
// the same bytes for the values they take, and they leave every other value
// to the general writers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/binary64.h"
#include "formats/decimal_digits.h"

namespace zeph::formats {

// The most decimals the quick writing takes: the scaled significand then
// stays below 2^53 x 10^9 < 2^83, and its rounded value below 2^83.
inline constexpr int kEverydayMostDecimals = 9;

// The everyday Integer value: 0 to 9 in a field of a column or more, 10 to
// 99 in one of two or more. Writes it and returns true; returns false, with
// the field untouched, for every other value.
inline bool writeEverydayInteger(std::int32_t value, std::span<char> field) {
  const auto small = static_cast<std::uint32_t>(value);
  if (small < 10 && !field.empty()) {
    if (small != 0) field.back() = static_cast<char>('0' + small);  // zero stays blank
    return true;
  }
  if (small < 100 && field.size() >= 2) {
    putPair(field.data() + field.size() - 2, small);
    return true;
  }
  return false;
}

// The everyday Fixed value: a normal double with a whole part of at least
// one that fits its field beside the point and up to nine decimals, such as
// the 12345.67890 of a frequency; not NaN, the infinities, zero, values below
// one, whole numbers of 2^52 and more, values that do not fit, more decimals.
// Writes it and returns true; returns false, with the field untouched, for
// every other value.
inline bool writeEverydayFixed(double value, int decimals, std::span<char> field) {
  __extension__ typedef unsigned __int128 Wide;
  const std::size_t width = field.size();
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::size_t signColumns = bits >> binary64::kSignBitIndex;
  if (decimals < 0 || decimals > kEverydayMostDecimals ||
      width < static_cast<std::size_t>(decimals) + signColumns + 2) {  // a digit and the point at least
    return false;
  }
  // The value is significand x 2^-shift exactly. A shift of 1 to 64 is a
  // normal double that is not a whole number of 2^52 or more; the rest, the
  // subnormals, NaN and the infinities included, fall outside.
  const auto biasedExponent = static_cast<int>((bits >> binary64::kFractionBits) & binary64::kExponentMask);
  const int shift = binary64::kUnitExponentOffset - biasedExponent;
  if (shift < 1 || shift > 64) return false;
  const std::uint64_t significand = (bits & binary64::kFractionMask) | binary64::kHiddenBit;

  // |value| x 10^decimals rounded, exact halves away from zero: the whole
  // part of the exact product, plus one when the first bit dropped is set.
  const Wide scaled = Wide{significand} * kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  const Wide rounded = (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
  if (rounded >> 64 != 0) return false;
  const auto units = static_cast<std::uint64_t>(rounded);
  const std::uint64_t unit = kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  const std::uint64_t whole = units / unit;
  if (whole == 0 || !digitsFit(whole, width - static_cast<std::size_t>(decimals) - 1 - signColumns)) return false;

  char* at = field.data() + width;
  takeLowDigits(units % unit, decimals, at);
  *--at = '.';
  at = allDigits(whole, at);
  if (signColumns != 0) at[-1] = '-';
  return true;
}

}  // namespace zeph::formats
