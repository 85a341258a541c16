// The target line format: where each field of a target line stands, and how
// a TargetRecord becomes the 68 bytes of one line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>

#include "formats/field_writers.h"
#include "formats/layout.h"
#include "formats/records.h"

namespace zeph::formats {

// Each field of a target line, its columns and the member it is written
// from. Every column outside the fields is blank.
inline constexpr std::tuple kTargetFields = {
    field(1, fixedField(12, 5), &TargetRecord::scaledFrequency),
    field(13, integerField(2), &TargetRecord::leadZero),
    field(17, integerField(2), &TargetRecord::firstJ),
    field(21, integerField(3), &TargetRecord::firstKa),
    field(26, charField(1), &TargetRecord::firstSign),
    field(28, integerField(2), &TargetRecord::firstJPlusOne),
    field(32, integerField(1), &TargetRecord::midZero),
    field(35, integerField(2), &TargetRecord::secondJ),
    field(39, integerField(3), &TargetRecord::secondKa),
    field(44, charField(1), &TargetRecord::secondSign),
    field(46, integerField(2), &TargetRecord::secondJPlusOne),
    field(50, integerField(1), &TargetRecord::fixedOne),
    field(54, integerField(4), &TargetRecord::fixedCode),
    field(61, charField(6), &TargetRecord::blankTail),
};
static_assert(fieldsInOrder(kTargetFields));

inline constexpr std::size_t kTargetColumns = coveredColumns(kTargetFields);
static_assert(kTargetColumns == 66, "the target line is 66 columns wide");
// The columns and the line end, CR LF on every platform.
inline constexpr std::size_t kTargetLineBytes = kTargetColumns + 2;
using TargetLine = std::array<char, kTargetLineBytes>;

namespace target_layout {

// Every column blank and the line end in place: the columns between the
// fields need no further work, and each field is written over its own columns.
constexpr TargetLine blankLine() {
  TargetLine line{};
  for (std::size_t i = 0; i < kTargetColumns; ++i) line[i] = ' ';
  line[kTargetColumns] = '\r';
  line[kTargetColumns + 1] = '\n';
  return line;
}
inline constexpr TargetLine kBlankLine = blankLine();

}  // namespace target_layout

// Lays the record out through the target layout, each field by the writer
// of its kind, line end included.
inline void formatTargetLine(const TargetRecord& record, TargetLine& line) {
  line = target_layout::kBlankLine;
  everyField<decltype(kTargetFields)>([&](auto index) {
    constexpr const auto& kBound = std::get<decltype(index)::value>(kTargetFields);
    const std::span<char> field(line.data() + kBound.start(), kBound.format.width);
    const auto& value = record.*kBound.member;
    using Member = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_same_v<Member, std::int32_t>) {
      formatInteger(value, field);
    } else if constexpr (std::is_same_v<Member, double>) {
      formatFixed(value, kBound.format.decimals, field);
    } else if constexpr (std::is_same_v<Member, char>) {
      field[0] = value;
    } else {
      formatChar({value.data(), value.size()}, field);
    }
    return true;
  });
}

}  // namespace zeph::formats
