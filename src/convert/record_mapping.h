// What the run makes of one source record: whether the line is dropped, and
// the target record of a line that is kept.
#pragma once

#include <cstdint>

#include "formats/records.h"

namespace zeph::convert {

// The frequency that marks an unmeasured line, a whole number.
inline constexpr std::int64_t kUnmeasuredFrequency = -900;

// A frequency of exactly kUnmeasuredFrequency or not a number.
bool isDroppedByFrequency(double frequency);

// A symmetry label other than "A" or "E".
inline bool isDroppedByLabel(char symmetry) { return symmetry != 'A' && symmetry != 'E'; }

// Either of the two above.
bool isDropped(const formats::SourceRecord& source);

// The parity sign of a state of an "A" line: "+" or "-" when Kc is J - Ka or
// J - Ka + 1, else the zero byte.
char paritySign(std::int32_t j, std::int32_t ka, std::int32_t kc);

// The code every target line carries in its columns 54-57.
inline constexpr std::int32_t kFixedCode = 1005;

// Every target record starts as this one, which holds the constant members.
inline constexpr formats::TargetRecord kConstantTarget = [] {
  formats::TargetRecord target;
  target.leadZero = 0;
  target.midZero = 0;
  target.fixedOne = 1;
  target.fixedCode = kFixedCode;
  return target;
}();

// The target record of a kept source record.
formats::TargetRecord toTargetRecord(const formats::SourceRecord& source);

}  // namespace zeph::convert
