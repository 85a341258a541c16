// The source line format: where each field of a source line stands, and how
// a whole line becomes a SourceRecord.
#pragma once

#include <array>
#include <string_view>

#include "formats/layout.h"
#include "formats/records.h"

namespace zeph::formats {

inline constexpr std::array<FieldSpec, 18> kSourceLayout = {
    skip(6),       integerField(2),  // firstJ
    skip(1),       integerField(2),  // firstKa
    skip(1),       integerField(2),  // firstKc
    skip(1),       integerField(2),  // secondJ
    skip(1),       integerField(2),  // secondKa
    skip(1),       integerField(2),  // secondKc
    skip(3),       integerField(1),  // spareDigit
    skip(4),       charField(1),     // symmetry
    skip(24),      fixedField(10, 7),  // frequency
};

// Reads the line (without its line end) through the source layout. False
// when a field's text is not the value its field asks for; the record is
// then incomplete and must not be used.
bool readSourceFields(std::string_view line, SourceRecord& record);

}  // namespace zeph::formats
