#include "formats/field_writers.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "formats/binary64.h"
#include "formats/powers_of_ten.h"

namespace zeph::formats {
namespace {

// Wide enough for a 53-bit significand times 10^19.
__extension__ typedef unsigned __int128 Wide;

// A word at the left of the field, over the blanks already there; asterisks
// when it is too long.
void writeWord(std::string_view word, std::span<char> field) {
  if (word.size() > field.size()) return fillField(field, '*');
  std::memcpy(field.data(), word.data(), word.size());
}

// |value| x 10^decimals rounded to a whole number, exact halves away from
// zero. The double is significand x 2^exponent exactly, so the scaled value
// is an integer times a power of two, and its rounding is a shift.
Wide scaleAndRound(double magnitude, int decimals) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biasedExponent = static_cast<int>(bits >> binary64::kFractionBits);
  std::uint64_t significand = bits & binary64::kFractionMask;
  int exponent = binary64::kSubnormalUnitExponent;
  if (biasedExponent != 0) {
    significand |= binary64::kHiddenBit;
    exponent = biasedExponent - binary64::kUnitExponentOffset;
  }
  const Wide scaled = Wide{significand} * kWholePowersOfTen[decimals];
  if (exponent >= 0) return scaled << exponent;
  const int shift = -exponent;
  // scaled < 2^117: a shift this long leaves less than half.
  if (shift >= 128) return 0;
  const Wide whole = scaled >> shift;
  const Wide rest = scaled & ((Wide{1} << shift) - 1);
  const Wide half = Wide{1} << (shift - 1);
  return rest >= half ? whole + 1 : whole;
}

}  // namespace

void formatFixed(double value, int decimals, std::span<char> field) {
  fillField(field, ' ');
  const std::size_t width = field.size();
  assert(width <= 19 && decimals >= 0 && decimals <= 19);
  if (std::isnan(value)) return writeWord(" NaN", field);
  if (std::isinf(value)) return writeWord(value < 0 ? " -Infinity" : " Infinity", field);
  const double magnitude = std::fabs(value);
  // More whole digits than the field has columns, or no room for the point
  // and the decimals: no rounding can save it.
  if (magnitude >= kExactPowersOfTen[width] || static_cast<std::size_t>(decimals) + 1 > width) {
    return fillField(field, '*');
  }

  const Wide rounded = magnitude == 0 ? 0 : scaleAndRound(magnitude, decimals);
  // Below 10^38. Where it fits 64 bits, as it does for every field of up to
  // 19 columns with fewer whole digits than decimals, the whole part is what
  // is left above the decimals; otherwise it is split off first.
  std::uint64_t whole = 0;
  std::uint64_t low = 0;
  if (rounded >> 64 == 0) {
    low = static_cast<std::uint64_t>(rounded);
  } else {
    const std::uint64_t unit = kWholePowersOfTen[decimals];
    whole = static_cast<std::uint64_t>(rounded / unit);
    low = static_cast<std::uint64_t>(rounded % unit);
  }
  // The decimals and the point always fit, as checked above.
  char* at = field.data() + width;
  whole += takeLowDigits(low, decimals, at);
  // The point is written even without decimals: '12.' at zero decimals.
  *--at = '.';

  const std::size_t signColumns = std::signbit(value) && rounded != 0 ? 1 : 0;
  const auto columnsLeft = static_cast<std::size_t>(at - field.data());
  // A lone "0" before the point gives way in a field one column too narrow
  // for it, so that 0.5 still fits six columns as '.50000'.
  const bool wholeWritten = whole != 0 || columnsLeft >= 1 + signColumns;
  const bool fits = columnsLeft >= signColumns && (!wholeWritten || digitsFit(whole, columnsLeft - signColumns));
  if (!fits) return fillField(field, '*');
  if (wholeWritten) at = allDigits(whole, at);
  if (signColumns != 0) at[-1] = '-';
}

void formatChar(std::string_view value, std::span<char> field) {
  if (value.size() >= field.size()) {
    std::memcpy(field.data(), value.data(), field.size());
    return;
  }
  fillField(field, ' ');
  std::memcpy(field.data() + field.size() - value.size(), value.data(), value.size());
}

}  // namespace zeph::formats
