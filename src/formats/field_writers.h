// How one value becomes the text of one target field. Each writer fills
// exactly the bytes of the field it is given and never fails: a value that
// does not fit fills the field with asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formats/decimal_digits.h"

namespace zeph::formats {

inline void fillField(std::span<char> field, char byte) {
  for (char& column : field) column = byte;
}

// Right-justified decimal; zero is written as blanks. Defined here because it
// runs for most fields of every line: each call is compiled for the width of
// its field.
inline void formatInteger(std::int32_t value, std::span<char> field) {
  fillField(field, ' ');
  if (value == 0) return;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  const std::size_t signColumns = value < 0 ? 1 : 0;
  if (field.size() < signColumns || !digitsFit(magnitude, field.size() - signColumns)) return fillField(field, '*');
  char* const first = allDigits(magnitude, field.data() + field.size());
  if (value < 0) first[-1] = '-';
}

// Right-justified fixed point with `decimals` decimals, rounded from the
// double's exact value, exact halves away from zero. The point is always
// written; a lone "0" before it is left out when only that keeps the text in
// the field. NaN and the infinities are words at the left of the field. Up
// to 19 columns and 19 decimals.
void formatFixed(double value, int decimals, std::span<char> field);

// The value's bytes as they are; a shorter value is right-justified.
void formatChar(std::string_view value, std::span<char> field);

}  // namespace zeph::formats
