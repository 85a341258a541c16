#include "formats/source_line.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "formats/field_readers.h"

namespace zeph::formats {
namespace {

constexpr bool numericFieldsFitTheReaders() {
  for (const FieldSpec& fieldSpec : kSourceLayout) {
    if (fieldSpec.kind != FieldSpec::Kind::Skip && fieldSpec.width > kLongestNumericField) return false;
  }
  return true;
}
static_assert(numericFieldsFitTheReaders());

// Walks the source layout over one line. The columns past the end of the
// line read as blanks; a comma in a numeric field ends that field early.
class SourceCursor {
 public:
  explicit SourceCursor(std::string_view line) : line_(line) {}

  bool read(std::int32_t& value) { return readInteger(nextText(FieldSpec::Kind::Integer), value); }

  bool read(double& value) {
    const std::string_view text = nextText(FieldSpec::Kind::Fixed);
    return readFixed(text, kSourceLayout[field_ - 1].decimals, value);
  }

  bool read(char& value) {
    value = nextText(FieldSpec::Kind::Char)[0];
    return true;
  }

  // The last field read: its first column (zero-based) and its text as read.
  std::size_t lastStart() const { return lastStart_; }
  std::string_view lastText() const { return lastText_; }

 private:
  // The text of the next data field, after the skips before it.
  std::string_view nextText(FieldSpec::Kind kind) {
    while (kSourceLayout[field_].kind == FieldSpec::Kind::Skip) column_ += kSourceLayout[field_++].width;
    const FieldSpec fieldSpec = kSourceLayout[field_++];
    assert(fieldSpec.kind == kind);

    std::size_t width = fieldSpec.width;
    std::size_t next = column_ + width;
    const std::size_t inLine = column_ < line_.size() ? std::min(width, line_.size() - column_) : 0;
    if (kind != FieldSpec::Kind::Char && inLine > 0) {
      const void* comma = std::memchr(line_.data() + column_, ',', inLine);
      if (comma != nullptr) {
        width = static_cast<std::size_t>(static_cast<const char*>(comma) - (line_.data() + column_));
        next = column_ + width + 1;
      }
    }
    const std::size_t start = column_;
    column_ = next;
    lastStart_ = start;
    if (start + width <= line_.size()) return lastText_ = line_.substr(start, width);

    // The field reaches past the end of the line: read it from a blank-filled copy.
    std::fill_n(padded_, width, ' ');
    if (inLine > 0) std::memcpy(padded_, line_.data() + start, inLine);
    return lastText_ = {padded_, width};
  }

  std::string_view line_;
  std::size_t column_ = 0;  // zero-based
  std::size_t field_ = 0;
  std::size_t lastStart_ = 0;
  std::string_view lastText_;
  char padded_[kLongestNumericField];
};

// The everyday line: it covers every column of the layout and holds no
// comma there, so each field stands at its own columns and is read in place.
class PlacedCursor {
 public:
  explicit PlacedCursor(std::string_view line) : line_(line) {}

  bool read(std::int32_t& value) { return readInteger(nextText(), value); }
  bool read(double& value) {
    const std::string_view text = nextText();
    return readFixed(text, kPlacedFields[field_ - 1].fieldSpec.decimals, value);
  }
  bool read(char& value) {
    value = nextText()[0];
    return true;
  }

  static bool fits(std::string_view line) {
    return line.size() >= kColumns && std::memchr(line.data(), ',', kColumns) == nullptr;
  }

 private:
  static constexpr auto kPlacedFields = placeDataFields(kSourceLayout);
  static constexpr std::size_t kColumns = layoutColumns(kSourceLayout);

  std::string_view nextText() {
    const PlacedField& field = kPlacedFields[field_++];
    return {line_.data() + field.column, field.fieldSpec.width};
  }

  std::string_view line_;
  std::size_t field_ = 0;
};

// The fields in layout order; the first one that cannot be read ends the line.
template <typename Cursor>
bool readInOrder(Cursor& cursor, SourceRecord& record) {
  return cursor.read(record.firstJ) && cursor.read(record.firstKa) && cursor.read(record.firstKc) &&
         cursor.read(record.secondJ) && cursor.read(record.secondKa) && cursor.read(record.secondKc) &&
         cursor.read(record.spareDigit) && cursor.read(record.symmetry) && cursor.read(record.frequency);
}

}  // namespace

bool readSourceFields(std::string_view line, SourceRecord& record) {
  if (PlacedCursor::fits(line)) {
    PlacedCursor cursor(line);
    return readInOrder(cursor, record);
  }
  SourceCursor cursor(line);
  return readInOrder(cursor, record);
}

std::optional<UnreadableField> locateUnreadableField(std::string_view line) {
  // Read again by the cursor that follows every shift, keeping where each
  // field stood; every line is read by it as by the in-place one. Only a
  // failed line pays for this.
  SourceCursor cursor(line);
  SourceRecord record;
  if (readInOrder(cursor, record)) return std::nullopt;
  UnreadableField field;
  field.firstColumn = cursor.lastStart() + 1;
  field.length = cursor.lastText().copy(field.bytes.data(), field.bytes.size());
  return field;
}

}  // namespace zeph::formats
