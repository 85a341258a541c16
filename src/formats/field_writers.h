// How one value becomes the text of one target field. Each rule fills exactly
// the bytes of the field it is given and never fails: a value that does not
// fit fills the field with asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeph::formats {

// Right-justified decimal; zero is written as blanks.
void formatInteger(std::int32_t value, std::span<char> field);

// Right-justified fixed point with `decimals` decimals, rounded from the
// double's exact value, exact halves away from zero. The point is always
// written; a lone "0" before it is left out when only that keeps the text in
// the field. Up to 19 columns and 19 decimals.
void formatFixed(double value, int decimals, std::span<char> field);

// The value's bytes as they are; a shorter value is right-justified.
void formatChar(std::string_view value, std::span<char> field);

}  // namespace zeph::formats
