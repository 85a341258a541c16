// How one value becomes the text of one target field. Each rule fills exactly
// the bytes of the field it is given and never fails: a value that does not
// fit fills the field with asterisks.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "formats/decimal_digits.h"

namespace zeph::formats {

// Puts the text [begin, end) right-justified into the field, or asterisks
// when it is longer than the field. The `padding` bytes before `end` must be
// readable and blank before `begin`: a field no wider than that is then one
// copy of its own width.
inline void placeRight(const char* begin, const char* end, std::size_t padding, std::span<char> field) {
  if (static_cast<std::size_t>(end - begin) > field.size()) {
    for (char& byte : field) byte = '*';
    return;
  }
  std::size_t copied = field.size();
  if (copied > padding) {
    copied = padding;
    for (char& byte : field.first(field.size() - padding)) byte = ' ';
  }
  std::memcpy(field.data() + field.size() - copied, end - copied, copied);
}

// Right-justified decimal; zero is written as blanks. Defined here, like
// formatChar, because it runs for most fields of every line: each call is
// compiled for the width of its field.
inline void formatInteger(std::int32_t value, std::span<char> field) {
  // Room for "-2147483648", blanks before the text.
  char text[11];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text;
  char* begin = end;
  if (value != 0) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    begin = allDigits(magnitude, end);
    if (value < 0) *--begin = '-';
  }
  placeRight(begin, end, sizeof text, field);
}

// Room for any text of fixedText: a sign, 19 whole digits, the point and 19
// decimals, or one of the words.
inline constexpr std::size_t kFixedTextRoom = 48;

// The text of formatFixed for a field `width` columns wide, written
// backwards ending at `end`, over blanks that stand in the kFixedTextRoom
// bytes before it; returns its first byte. A text longer than the width
// does not fit the field.
char* fixedText(double value, int decimals, std::size_t width, char* end);

// Right-justified fixed point with `decimals` decimals, rounded from the
// double's exact value, exact halves away from zero. The point is always
// written; a lone "0" before it is left out when only that keeps the text in
// the field. NaN and the infinities are words at the left of the field. Up
// to 19 columns and 19 decimals.
inline void formatFixed(double value, int decimals, std::span<char> field) {
  char text[kFixedTextRoom];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text;
  placeRight(fixedText(value, decimals, field.size(), end), end, sizeof text, field);
}

// The value's bytes as they are; a shorter value is right-justified.
inline void formatChar(std::string_view value, std::span<char> field) {
  if (value.size() >= field.size()) {
    std::memcpy(field.data(), value.data(), field.size());
    return;
  }
  placeRight(value.data(), value.data() + value.size(), value.size(), field);
}

}  // namespace zeph::formats
