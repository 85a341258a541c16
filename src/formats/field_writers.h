// How one value becomes the text of one target field. Each rule fills exactly
// the bytes of the field it is given and never fails: a value that does not
// fit fills the field with asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeph::formats {

// Right-justified decimal; zero is written as blanks. Defined here because
// it runs for most fields of every line: each call is compiled for the width
// of its field, and the digits go straight into it.
inline void formatInteger(std::int32_t value, std::span<char> field) {
  // Blanks first, over the whole width: a fixed run of stores, not a call.
  for (char& byte : field) byte = ' ';
  char* const first = field.data();
  char* at = first + field.size();
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  for (; magnitude != 0 && at != first; magnitude /= 10) *--at = static_cast<char>('0' + magnitude % 10);
  if (magnitude != 0 || (value < 0 && at == first)) {
    // Too long for the field: asterisks over all of it.
    for (char& byte : field) byte = '*';
    return;
  }
  if (value < 0) *--at = '-';
}


// Right-justified fixed point with `decimals` decimals, rounded from the
// double's exact value, exact halves away from zero. The point is always
// written; a lone "0" before it is left out when only that keeps the text in
// the field. Up to 19 columns and 19 decimals.
void formatFixed(double value, int decimals, std::span<char> field);

// The value's bytes as they are; a shorter value is right-justified.
void formatChar(std::string_view value, std::span<char> field);

}  // namespace zeph::formats
