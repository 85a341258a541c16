// The target line of a record laid out field by field by the general
// writers alone, onto a blank line: what every converted line must be,
// whatever quick path lays it out.
#pragma once

#include <span>
#include <tuple>
#include <type_traits>

#include "formats/field_writers.h"
#include "formats/records.h"
#include "formats/target_line.h"

namespace zeph::reference {

inline formats::TargetLine lineByTheRules(const formats::TargetRecord& record) {
  formats::TargetLine line = formats::target_layout::kBlankLine;
  formats::everyField<decltype(formats::kTargetFields)>([&](auto index) {
    constexpr const auto& kBound = std::get<decltype(index)::value>(formats::kTargetFields);
    const std::span<char> field(line.data() + kBound.start(), kBound.format.width);
    const auto& value = record.*kBound.member;
    using Member = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_same_v<Member, double>) {
      formats::writeFixedGeneral(value, kBound.format.decimals, field);
    } else if constexpr (std::is_same_v<Member, std::int32_t>) {
      formats::writeIntegerGeneral(value, field);
    } else if constexpr (std::is_same_v<Member, char>) {
      field[0] = value;
    } else {
      formats::formatChar({value.data(), value.size()}, field);
    }
    return true;
  });
  return line;
}

}  // namespace zeph::reference
