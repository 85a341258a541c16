// The target line format: where each field of a target line stands, and how
// a TargetRecord becomes the 68 bytes of one line.
#pragma once

#include <array>
#include <tuple>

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

// Lays the record out through the target layout, line end included.
void formatTargetLine(const TargetRecord& record, TargetLine& line);

}  // namespace zeph::formats
