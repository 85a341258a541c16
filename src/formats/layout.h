// A fixed-column line described as an ordered list of fields.
#pragma once

#include <array>
#include <cstddef>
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

// A data field and the zero-based column where it starts when no field
// before it is cut short.
struct PlacedField {
  std::size_t column = 0;
  FieldSpec fieldSpec{};
};

// The data fields of a layout at their columns, in layout order; entries
// past the last data field stay empty.
template <std::size_t N>
constexpr std::array<PlacedField, N> placeDataFields(const std::array<FieldSpec, N>& layout) {
  std::array<PlacedField, N> placed{};
  std::size_t column = 0;
  std::size_t count = 0;
  for (const FieldSpec& fieldSpec : layout) {
    if (fieldSpec.kind != FieldSpec::Kind::Skip) placed[count++] = {column, fieldSpec};
    column += fieldSpec.width;
  }
  return placed;
}

// The columns a layout covers.
template <std::size_t N>
constexpr std::size_t layoutColumns(const std::array<FieldSpec, N>& layout) {
  std::size_t columns = 0;
  for (const FieldSpec& fieldSpec : layout) columns += fieldSpec.width;
  return columns;
}

}  // namespace zeph::formats
