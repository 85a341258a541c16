// How one value becomes the text of one target field. Each rule fills exactly
// the bytes of the field it is given and never fails: a value that does not
// fit fills the field with asterisks.
//
// Every rule first blanks its whole field, then writes the text's own bytes
// straight into their columns, right to left: reading back bytes just
// written a few at a time would stall the processor on every field. The
// everyday Fixed writing (everyday_writers.h) works in whole 8-byte words:
// composeFixed composes the text in a scratch line and then copies the
// field's columns in at once; composeEightPlusLead stores its words straight
// into the field's last columns, and reads none of them back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "formats/decimal_digits.h"
#include "formats/everyday_writers.h"

namespace zeph::formats {

constexpr void fillField(std::span<char> field, char byte) {
  for (char& column : field) column = byte;
}

// The rule of formatInteger, written into a field that is already blank.
// Defined here, like the other rules' first steps, because it runs for most
// fields of every line: each call is compiled for the width of its field. It
// also lays out, at compile time, the fields that are the same on every line.
constexpr void writeIntegerGeneral(std::int32_t value, std::span<char> field) {
  if (value == 0) return;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  const std::size_t signColumns = value < 0 ? 1 : 0;
  if (field.size() < signColumns || !digitsFit(magnitude, field.size() - signColumns)) return fillField(field, '*');
  char* const first = allDigits(magnitude, field.data() + field.size());
  if (value < 0) first[-1] = '-';
}

// The text of formatInteger, written into a field that is already blank: the
// everyday value by the quick writing, which gives what the rule gives, and
// every other value by the rule itself.
inline void writeInteger(std::int32_t value, std::span<char> field) {
  if (!writeEverydayInteger(value, field)) writeIntegerGeneral(value, field);
}

// Right-justified decimal; zero is written as blanks.
inline void formatInteger(std::int32_t value, std::span<char> field) {
  fillField(field, ' ');
  writeInteger(value, field);
}

// The rule of formatFixed, written into a field that is already blank.
void writeFixedGeneral(double value, int decimals, std::span<char> field);

// The text of formatFixed, written into a field that is already blank: the
// everyday value by the quick writing, which gives what the rule gives, and
// every other value by the rule itself.
inline void writeFixed(double value, int decimals, std::span<char> field) {
  if (!writeEverydayFixed(value, decimals, field)) writeFixedGeneral(value, decimals, field);
}

// Right-justified fixed point with `decimals` decimals, rounded from the
// double's exact value, exact halves away from zero. The point is always
// written; a lone "0" before it is left out when only that keeps the text in
// the field. NaN and the infinities are words at the left of the field. Up
// to 19 columns and 19 decimals.
inline void formatFixed(double value, int decimals, std::span<char> field) {
  fillField(field, ' ');
  writeFixed(value, decimals, field);
}

// The value's bytes as they are; a shorter value is right-justified. Also
// used at compile time, hence copies rather than memcpy (the same code).
constexpr void formatChar(std::string_view value, std::span<char> field) {
  if (value.size() >= field.size()) {
    std::copy_n(value.data(), field.size(), field.data());
    return;
  }
  fillField(field, ' ');
  std::copy_n(value.data(), value.size(), field.data() + field.size() - value.size());
}

}  // namespace zeph::formats
