#include "formats/target_line.h"

#include <cassert>
#include <string_view>

#include "formats/field_writers.h"

namespace zeph::formats {
namespace {

constexpr std::size_t layoutColumns() {
  std::size_t columns = 0;
  for (const FieldSpec& spec : kTargetLayout) columns += spec.width;
  return columns;
}
static_assert(layoutColumns() == kTargetColumns);
static_assert(kTargetLayout.back().kind != FieldSpec::Kind::Skip, "the line ends with a data field");

// Walks the target layout over the line: skipped columns become blanks,
// each data field takes the next value.
class TargetCursor {
 public:
  explicit TargetCursor(TargetLine& line) : line_(line) {}

  void put(std::int32_t value) { formatInteger(value, nextField(FieldSpec::Kind::Integer)); }
  void put(double value) {
    const std::span<char> field = nextField(FieldSpec::Kind::Fixed);
    formatFixed(value, kTargetLayout[field_ - 1].decimals, field);
  }
  void put(char value) { formatChar({&value, 1}, nextField(FieldSpec::Kind::Char)); }
  void put(const std::array<char, 6>& value) {
    formatChar({value.data(), value.size()}, nextField(FieldSpec::Kind::Char));
  }

 private:
  std::span<char> nextField([[maybe_unused]] FieldSpec::Kind kind) {
    while (kTargetLayout[field_].kind == FieldSpec::Kind::Skip) {
      for (std::size_t i = 0; i < kTargetLayout[field_].width; ++i) line_[column_++] = ' ';
      ++field_;
    }
    const FieldSpec spec = kTargetLayout[field_++];
    assert(spec.kind == kind);
    const std::span<char> field(line_.data() + column_, spec.width);
    column_ += spec.width;
    return field;
  }

  TargetLine& line_;
  std::size_t column_ = 0;
  std::size_t field_ = 0;
};

}  // namespace

void formatTargetLine(const TargetRecord& record, TargetLine& line) {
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
  line[kTargetColumns] = '\r';
  line[kTargetColumns + 1] = '\n';
}

}  // namespace zeph::formats
