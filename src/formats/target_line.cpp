#include "formats/target_line.h"

#include <string_view>

#include "formats/field_writers.h"

namespace zeph::formats {
namespace {

static_assert(layoutColumns(kTargetLayout) == kTargetColumns);
static_assert(kTargetLayout.back().kind != FieldSpec::Kind::Skip, "the line ends with a data field");

// Every column blank and the line end in place: the skipped columns need no
// further work, and each field is written over its own columns.
constexpr TargetLine blankLine() {
  TargetLine line{};
  for (std::size_t i = 0; i < kTargetColumns; ++i) line[i] = ' ';
  line[kTargetColumns] = '\r';
  line[kTargetColumns + 1] = '\n';
  return line;
}

// Puts each value of the record into the next data field of the layout.
class TargetCursor {
 public:
  explicit TargetCursor(TargetLine& line) : line_(line) {}

  void put(std::int32_t value) { formatInteger(value, nextField()); }
  void put(double value) {
    const std::span<char> field = nextField();
    formatFixed(value, kPlacedFields[field_ - 1].fieldSpec.decimals, field);
  }
  void put(char value) { formatChar({&value, 1}, nextField()); }
  void put(const std::array<char, 6>& value) { formatChar({value.data(), value.size()}, nextField()); }

 private:
  static constexpr auto kPlacedFields = placeDataFields(kTargetLayout);

  std::span<char> nextField() {
    const PlacedField& field = kPlacedFields[field_++];
    return {line_.data() + field.column, field.fieldSpec.width};
  }

  TargetLine& line_;
  std::size_t field_ = 0;
};

}  // namespace

void formatTargetLine(const TargetRecord& record, TargetLine& line) {
  static constexpr TargetLine kBlankLine = blankLine();
  line = kBlankLine;
  TargetCursor cursor(line);
  cursor.put(record.scaledFrequency);
  cursor.put(record.leadZero);
  cursor.put(record.firstJ);
  cursor.put(record.firstKa);
  cursor.put(record.firstSign);
  cursor.put(record.firstJPlusOne);
  cursor.put(record.midZero);
  cursor.put(record.secondJ);
  cursor.put(record.secondKa);
  cursor.put(record.secondSign);
  cursor.put(record.secondJPlusOne);
  cursor.put(record.fixedOne);
  cursor.put(record.fixedCode);
  cursor.put(record.blankTail);
}

}  // namespace zeph::formats
