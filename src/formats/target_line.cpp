#include "formats/target_line.h"

#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "formats/field_writers.h"

namespace zeph::formats {
namespace {

static_assert(coveredColumns(kTargetFields) == kTargetColumns, "the last field ends the line");

// Every column blank and the line end in place: the columns between the
// fields need no further work, and each field is written over its own columns.
constexpr TargetLine blankLine() {
  TargetLine line{};
  for (std::size_t i = 0; i < kTargetColumns; ++i) line[i] = ' ';
  line[kTargetColumns] = '\r';
  line[kTargetColumns + 1] = '\n';
  return line;
}

// The text of a member's value, written into its field of a blank line.
template <typename Member>
void writeValue(const Member& value, FieldSpec format, std::span<char> field) {
  if constexpr (std::is_same_v<Member, std::int32_t>) {
    writeInteger(value, field);
  } else if constexpr (std::is_same_v<Member, double>) {
    writeFixed(value, format.decimals, field);
  } else if constexpr (std::is_same_v<Member, char>) {
    field[0] = value;
  } else {
    formatChar({value.data(), value.size()}, field);
  }
}

}  // namespace

void formatTargetLine(const TargetRecord& record, TargetLine& line) {
  static constexpr TargetLine kBlankLine = blankLine();
  line = kBlankLine;
  everyField<decltype(kTargetFields)>([&](auto index) {
    constexpr const auto& kBound = std::get<decltype(index)::value>(kTargetFields);
    writeValue(record.*kBound.member, kBound.format, std::span<char>(line.data() + kBound.start(), kBound.format.width));
    return true;
  });
}

}  // namespace zeph::formats
