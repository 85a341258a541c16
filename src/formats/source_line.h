// The source line format: where each field of a source line stands, and how
// a whole line becomes a SourceRecord.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <tuple>

#include "formats/field_readers.h"
#include "formats/layout.h"
#include "formats/records.h"

namespace zeph::formats {

// Each field of a source line, its columns and the member it is read into.
// Reading walks this table in order; a comma that cuts a field short moves
// every later field to the left.
inline constexpr std::tuple kSourceFields = {
    field(7, integerField(2), &SourceRecord::firstJ),
    field(10, integerField(2), &SourceRecord::firstKa),
    field(13, integerField(2), &SourceRecord::firstKc),
    field(16, integerField(2), &SourceRecord::secondJ),
    field(19, integerField(2), &SourceRecord::secondKa),
    field(22, integerField(2), &SourceRecord::secondKc),
    field(27, integerField(1), &SourceRecord::spareDigit),
    field(32, charField(1), &SourceRecord::symmetry),
    field(57, fixedField(10, 7), &SourceRecord::frequency),
};
static_assert(fieldsInOrder(kSourceFields));

// The columns a source line is read from; anything after them is never looked at.
inline constexpr std::size_t kSourceColumns = coveredColumns(kSourceFields);

// Reads the line (without its line end) through the source layout. True
// when every field reads, and then every member of the record is set, so the
// record needs no clearing between lines. False when a field's text is not
// the value its field asks for; the record is then incomplete and must not
// be used.
bool readSourceFields(std::string_view line, SourceRecord& record);

// A field of a line where the reading finds it: after a comma has moved
// the later fields, at its moved columns; cut by a comma, only the bytes
// before the comma; reaching past the end of the line, with the blanks it
// was read as.
struct LocatedField {
  std::size_t index = 0;        // in kSourceFields
  std::size_t firstColumn = 0;  // counted from 1
  std::array<char, kLongestNumericField> bytes{};
  std::size_t length = 0;  // never 0: an empty text reads as zero
  std::string_view text() const { return {bytes.data(), length}; }
  std::size_t lastColumn() const { return firstColumn + length - 1; }
};

// The field of a line that could not be read, where the reading met it.
using UnreadableField = LocatedField;

// The first field of the line that cannot be read, or nothing when every
// field can. Meant for a line that readSourceFields has refused.
std::optional<UnreadableField> locateUnreadableField(std::string_view line);

// Field `index` of kSourceFields where the reading finds it, or nothing
// when a field before it, or it, cannot be read.
std::optional<LocatedField> locateField(std::string_view line, std::size_t index);

}  // namespace zeph::formats
