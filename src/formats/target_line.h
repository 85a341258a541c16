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

}  // namespace target_layout

// Members of a target record named together, as the fields of a line that
// are laid out apart from the others.
template <auto... kMembers>
struct MemberList {
  template <auto kMember>
  static constexpr bool holds() {
    return (same<kMember, kMembers>() || ...);
  }

 private:
  template <auto kOne, auto kOther>
  static constexpr bool same() {
    if constexpr (std::is_same_v<decltype(kOne), decltype(kOther)>) {
      return kOne == kOther;
    } else {
      return false;
    }
  }
};

namespace target_layout {

// The general rule of a field, at compile time, for the members that can be
// laid out before the line is written: every kind but Fixed.
template <typename Member>
constexpr void writeValueByRule(const Member& value, std::span<char> field) {
  static_assert(!std::is_same_v<Member, double>, "a Fixed field is laid out at run time");
  if constexpr (std::is_same_v<Member, std::int32_t>) {
    writeIntegerGeneral(value, field);
  } else if constexpr (std::is_same_v<Member, char>) {
    field[0] = value;
  } else {
    formatChar({value.data(), value.size()}, field);
  }
}

// Writes the fields of the table whose kind is or is not Fixed, as asked,
// leaving out the members of `Skipped`.
template <typename Skipped, bool kFixed>
[[gnu::always_inline]] inline void writeFields(const TargetRecord& record, TargetLine& line) {
  everyField<decltype(kTargetFields)>([&](auto index) {
    constexpr const auto& kBound = std::get<decltype(index)::value>(kTargetFields);
    if constexpr ((kBound.format.kind == FieldSpec::Kind::Fixed) == kFixed && !Skipped::template holds<kBound.member>()) {
      writeValue(record.*kBound.member, kBound.format,
                 std::span<char>(line.data() + kBound.start(), kBound.format.width));
    }
    return true;
  });
}

}  // namespace target_layout

// The blank line with the fields of the members of `Members` laid out from
// the record by the general rules: at compile time, the part of a line that
// is the same on every line.
template <typename Members>
constexpr TargetLine lineWithMembers(const TargetRecord& record) {
  TargetLine line = target_layout::kBlankLine;
  everyField<decltype(kTargetFields)>([&](auto index) {
    constexpr const auto& kBound = std::get<decltype(index)::value>(kTargetFields);
    if constexpr (Members::template holds<kBound.member>()) {
      target_layout::writeValueByRule(record.*kBound.member,
                                      std::span<char>(line.data() + kBound.start(), kBound.format.width));
    }
    return true;
  });
  return line;
}

// Lays the record out over `base`, a line that already holds the fields of
// the members of `LaidOut` (made by lineWithMembers), line end included. The
// Fixed fields are written last: the general rule of one is a call, and
// after it only the line is still needed, so no other value is kept alive
// across it. Compiled into its caller, where the record has just been made
// and every field's place and format are constants.
template <typename LaidOut>
[[gnu::always_inline]] inline void formatTargetLineOver(const TargetLine& base, const TargetRecord& record,
                                                        TargetLine& line) {
  line = base;
  target_layout::writeFields<LaidOut, false>(record, line);
  target_layout::writeFields<LaidOut, true>(record, line);
}

// Lays the record out through the target layout, line end included. It is
// compiled into its caller: where the caller has just made the record,
// the members that are the same on every line are laid out at compile time.
[[gnu::always_inline]] inline void formatTargetLine(const TargetRecord& record, TargetLine& line) {
  formatTargetLineOver<MemberList<>>(target_layout::kBlankLine, record, line);
}

}  // namespace zeph::formats
