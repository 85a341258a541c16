// What the run makes of one source record: whether the line is dropped, and
// the target record of a line that is kept.
#pragma once

#include "formats/everyday_line.h"
#include "formats/records.h"
#include "formats/target_line.h"

namespace zeph::convert {

// The frequency that marks an unmeasured line, a whole number.
inline constexpr std::int64_t kUnmeasuredFrequency = -900;

// A frequency of exactly kUnmeasuredFrequency or not a number.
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
  // The whole_line fuzz target holds this decision to isDroppedByFrequency.
  if (line.valueIs<&SourceRecord::frequency, kUnmeasuredFrequency>()) return false;
  record.frequency = line.value<&SourceRecord::frequency>();
  line.readAllBut<&SourceRecord::frequency>(record);
  return true;
}

// The parity sign of a state of an "A" line: "+" or "-" when Kc is J - Ka or
// J - Ka + 1, else the zero byte.
char paritySign(std::int32_t j, std::int32_t ka, std::int32_t kc);

// The members of a target record that are the same on every line: the two
// zeros, which are blanks, the 1 and the code 1005, and the blank tail.
using ConstantMembers =
    formats::MemberList<&formats::TargetRecord::leadZero, &formats::TargetRecord::midZero,
                        &formats::TargetRecord::fixedOne, &formats::TargetRecord::fixedCode,
                        &formats::TargetRecord::blankTail>;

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

// A blank target line with the constant members laid out, made at compile
// time: a converted line starts as a copy of it.
inline constexpr formats::TargetLine kConvertedLineBase = formats::lineWithMembers<ConstantMembers>(kConstantTarget);

formats::TargetRecord toTargetRecord(const formats::SourceRecord& source);

// The target line of a record that is not laid out in line: kept apart so
// that the everyday line's code needs few registers. Never inlined.
[[gnu::noinline]] void layOutOtherConvertedLine(const formats::SourceRecord& source, formats::TargetLine& line);

// Maps a kept record and lays out its target line, line end included: the
// target line of toTargetRecord(source), with only the members that change
// from line to line laid out at run time. Compiled into its caller. Where
// every J is below 99 and every Ka below 100, as on nearly every line, each
// J, Ka and J + 1 is one or two digits and the layout is compiled knowing
// it: each is one two-byte store, with no test of its own.
[[gnu::always_inline]] inline void layOutConvertedLine(const formats::SourceRecord& source,
                                                       formats::TargetLine& line) {
  if (static_cast<std::uint32_t>(source.firstJ) < 99 && static_cast<std::uint32_t>(source.secondJ) < 99 &&
      static_cast<std::uint32_t>(source.firstKa) < 100 && static_cast<std::uint32_t>(source.secondKa) < 100)
      [[likely]] {
    formats::formatTargetLineOver<ConstantMembers>(kConvertedLineBase, toTargetRecord(source), line);
  } else {
    layOutOtherConvertedLine(source, line);
  }
}

}  // namespace zeph::convert
