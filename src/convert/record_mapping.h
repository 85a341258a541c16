// What the run makes of one source record: whether the line is dropped, and
// the target record of a line that is kept.
#pragma once

#include "formats/everyday_line.h"
#include "formats/records.h"

namespace zeph::convert {

// A frequency of exactly -900 (the marker of an unmeasured line) or not a
// number.
bool isDroppedByFrequency(double frequency);

// A symmetry label other than "A" or "E".
inline bool isDroppedByLabel(char symmetry) { return symmetry != 'A' && symmetry != 'E'; }

// Either of the two above.
bool isDropped(const formats::SourceRecord& source);

// Whether a line read whole is kept; the record of a kept line is complete,
// that of a dropped line is not to be used. The label is looked at first:
// a line it drops needs no value read at all. A frequency of the everyday
// shape is never NaN, so only the marker is left of the frequency's rule,
// and that is told from the text: a line it drops needs no value either.
inline bool keepEverydayLine(const formats::EverydayLine& line, formats::SourceRecord& record) {
  using formats::SourceRecord;
  if (isDroppedByLabel(line.value<&SourceRecord::symmetry>())) return false;
  // The marker isDroppedByFrequency drops; the whole_line fuzz target holds
  // the two decisions together.
  constexpr std::int64_t kMarker = -900;
  if (line.valueIs<&SourceRecord::frequency, kMarker>()) return false;
  record.frequency = line.value<&SourceRecord::frequency>();
  line.readAllBut<&SourceRecord::frequency>(record);
  return true;
}

// The parity sign of a state of an "A" line: "+" or "-" when Kc is J - Ka or
// J - Ka + 1, else the zero byte.
char paritySign(std::int32_t j, std::int32_t ka, std::int32_t kc);

formats::TargetRecord toTargetRecord(const formats::SourceRecord& source);

}  // namespace zeph::convert
