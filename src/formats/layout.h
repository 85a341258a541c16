// A fixed-column line described as an ordered list of fields.
#pragma once

#include <cstdint>

namespace zeph::formats {

struct FieldSpec {
  enum class Kind : std::uint8_t { Integer, Fixed, Char, Skip };
  Kind kind;
  std::uint8_t width;     // columns taken, or moved over by a Skip
  std::uint8_t decimals;  // Fixed only
};

constexpr FieldSpec integerField(std::uint8_t width) { return {FieldSpec::Kind::Integer, width, 0}; }
constexpr FieldSpec fixedField(std::uint8_t width, std::uint8_t decimals) {
  return {FieldSpec::Kind::Fixed, width, decimals};
}
constexpr FieldSpec charField(std::uint8_t width) { return {FieldSpec::Kind::Char, width, 0}; }
constexpr FieldSpec skip(std::uint8_t columns) { return {FieldSpec::Kind::Skip, columns, 0}; }

}  // namespace zeph::formats
