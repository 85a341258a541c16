// What the run makes of one source record: whether the line is dropped, and
// the target record of a line that is kept.
#pragma once

#include "formats/records.h"

namespace zeph::convert {

// A frequency of exactly -900 (the marker of an unmeasured line) or not a
// number, or a symmetry label other than "A" or "E".
bool isDropped(const formats::SourceRecord& source);

// The parity sign of a state of an "A" line: "+" or "-" when Kc is J - Ka or
// J - Ka + 1, else the zero byte.
char paritySign(std::int32_t j, std::int32_t ka, std::int32_t kc);

formats::TargetRecord toTargetRecord(const formats::SourceRecord& source);

}  // namespace zeph::convert
