// The target line format: where each field of a target line stands, and how
// a TargetRecord becomes the 68 bytes of one line.
#pragma once

#include <array>

#include "formats/layout.h"
#include "formats/records.h"

namespace zeph::formats {

inline constexpr std::array<FieldSpec, 26> kTargetLayout = {
    fixedField(12, 5),                   // scaledFrequency
    integerField(2),                     // leadZero
    skip(2),           integerField(2),  // firstJ
    skip(2),           integerField(3),  // firstKa
    skip(2),           charField(1),     // firstSign
    skip(1),           integerField(2),  // firstJPlusOne
    skip(2),           integerField(1),  // midZero
    skip(2),           integerField(2),  // secondJ
    skip(2),           integerField(3),  // secondKa
    skip(2),           charField(1),     // secondSign
    skip(1),           integerField(2),  // secondJPlusOne
    skip(2),           integerField(1),  // fixedOne
    skip(3),           integerField(4),  // fixedCode
    skip(3),           charField(6),     // blankTail
};

inline constexpr std::size_t kTargetColumns = 66;
// The columns and the line end, CR LF on every platform.
inline constexpr std::size_t kTargetLineBytes = kTargetColumns + 2;
using TargetLine = std::array<char, kTargetLineBytes>;

// Lays the record out through the target layout, line end included.
void formatTargetLine(const TargetRecord& record, TargetLine& line);

}  // namespace zeph::formats
