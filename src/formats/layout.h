// A fixed-column line described by its data fields, each bound to the member
// of the record that holds its value. The columns between the fields are
// passed over when reading and left blank when writing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zeph::formats {

struct FieldSpec {
  enum class Kind : std::uint8_t { Integer, Fixed, Char };
  Kind kind;
  std::uint8_t width;     // columns taken
  std::uint8_t decimals;  // Fixed only
};

constexpr FieldSpec integerField(std::uint8_t width) { return {FieldSpec::Kind::Integer, width, 0}; }
constexpr FieldSpec fixedField(std::uint8_t width, std::uint8_t decimals) {
  return {FieldSpec::Kind::Fixed, width, decimals};
}
constexpr FieldSpec charField(std::uint8_t width) { return {FieldSpec::Kind::Char, width, 0}; }

// One data field of a line: its first column (counted from 1), how its text
// is read or written, and the record member that holds its value.
template <typename Record, typename Member>
struct BoundField {
  using MemberType = Member;

  std::size_t firstColumn;
  FieldSpec format;
  Member Record::*member;

  constexpr std::size_t start() const { return firstColumn - 1; }  // zero-based
  constexpr std::size_t end() const { return start() + format.width; }
};

template <typename Record, typename Member>
constexpr BoundField<Record, Member> field(std::size_t firstColumn, FieldSpec format, Member Record::*member) {
  return {firstColumn, format, member};
}

// Whether a member of this type can hold the value of the field: a 32-bit
// integer an Integer field, a double a Fixed field, one byte a Char field of
// one column, an array of N bytes a Char field of N columns.
template <typename Member>
constexpr bool holdsField(FieldSpec format) {
  if constexpr (std::is_same_v<Member, std::int32_t>) {
    return format.kind == FieldSpec::Kind::Integer;
  } else if constexpr (std::is_same_v<Member, double>) {
    return format.kind == FieldSpec::Kind::Fixed;
  } else if constexpr (std::is_same_v<Member, char>) {
    return format.kind == FieldSpec::Kind::Char && format.width == 1;
  } else {
    return format.kind == FieldSpec::Kind::Char && std::tuple_size_v<Member> == format.width;
  }
}

// Calls visit(std::integral_constant<std::size_t, I>{}) for each field of the
// table in order, and stops at the first that returns false; true when none
// did. Each call sees its field's place and format as constants.
template <typename Fields, typename Visit>
constexpr bool everyField(Visit&& visit) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (visit(std::integral_constant<std::size_t, I>{}) && ...);
  }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// A table of bound fields the line rules can walk: every member holds its
// field, every field has columns, and the fields stand left to right without
// overlapping, so walking the table in order walks the line.
template <typename Fields>
constexpr bool fieldsInOrder(const Fields& fields) {
  std::size_t end = 0;
  return everyField<Fields>([&](auto index) {
    const auto& bound = std::get<decltype(index)::value>(fields);
    using Member = typename std::remove_cvref_t<decltype(bound)>::MemberType;
    const bool fits = holdsField<Member>(bound.format) && bound.firstColumn >= 1 && bound.format.width >= 1 &&
                      bound.start() >= end;
    end = bound.end();
    return fits;
  });
}

// The columns up to the end of the last field.
template <typename Fields>
constexpr std::size_t coveredColumns(const Fields& fields) {
  return std::get<std::tuple_size_v<Fields> - 1>(fields).end();
}

}  // namespace zeph::formats
