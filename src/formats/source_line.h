// The source line format: where each field of a source line stands, and how
// a whole line becomes a SourceRecord.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "formats/field_readers.h"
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

// The field of a line that could not be read, where the reading met it:
// after a comma has moved the later fields, at its moved columns; cut by a
// comma, only the bytes before the comma; reaching past the end of the
// line, with the blanks it was read as.
struct UnreadableField {
  std::size_t firstColumn = 0;  // counted from 1
  std::array<char, kLongestNumericField> bytes{};
  std::size_t length = 0;  // never 0: an empty text reads as zero
  std::string_view text() const { return {bytes.data(), length}; }
  std::size_t lastColumn() const { return firstColumn + length - 1; }
};

// The first field of the line that cannot be read, or nothing when every
// field can. Meant for a line that readSourceFields has refused.
std::optional<UnreadableField> locateUnreadableField(std::string_view line);

}  // namespace zeph::formats
