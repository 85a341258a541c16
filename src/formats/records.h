// The values of one source line and of one target line.
#pragma once

#include <array>
#include <cstdint>

namespace zeph::formats {

// Plain values that the field tables reach through member pointers: source columns are read into
// one record, the other is written out as target columns, and each member's type selects its
// reader or writer.
struct SourceRecord {
  std::int32_t firstJ = 0;
  std::int32_t firstKa = 0;
  std::int32_t firstKc = 0;
  std::int32_t secondJ = 0;
  std::int32_t secondKa = 0;
  std::int32_t secondKc = 0;
  std::int32_t spareDigit = 0;
  char symmetry = ' ';
  double frequency = 0.0;
};

struct TargetRecord {
  double scaledFrequency = 0.0;
  std::int32_t leadZero = 0;
  std::int32_t firstJ = 0;
  std::int32_t firstKa = 0;
  char firstSign = ' ';
  std::int32_t firstJPlusOne = 0;
  std::int32_t midZero = 0;
  std::int32_t secondJ = 0;
  std::int32_t secondKa = 0;
  char secondSign = ' ';
  std::int32_t secondJPlusOne = 0;
  std::int32_t fixedOne = 0;
  std::int32_t fixedCode = 0;
  // An array, not a single char, so writing goes through formatChar, which fills columns 61 to 66.
  std::array<char, 6> blankTail{' ', ' ', ' ', ' ', ' ', ' '};
};

}  // namespace zeph::formats
