#include "convert/record_mapping.h"

#include <cmath>

namespace zeph::convert {
namespace {

constexpr double kFrequencyScale = 1000.0;

// J + 1 in 32-bit two's complement, without undefined overflow.
std::int32_t plusOne(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace

bool isDroppedByFrequency(double frequency) {
  // An unordered comparison counts as equal: NaN is dropped too.
  return !std::islessgreater(frequency, static_cast<double>(kUnmeasuredFrequency));
}

bool isDropped(const formats::SourceRecord& source) {
  return isDroppedByFrequency(source.frequency) || isDroppedByLabel(source.symmetry);
}

char paritySign(std::int32_t j, std::int32_t ka, std::int32_t kc) {
  // How far Kc stands above J - Ka, in 64 bits so that no state wraps onto
  // another: 0 or 1 for a state with a sign. The sign is "+" when that step
  // and Ka have the same parity, "-" when not: the byte two places on, so
  // the sign is one sum, with no branch on the parity.
  const std::int64_t step = std::int64_t{kc} - (std::int64_t{j} - ka);
  if (step != 0 && step != 1) return '\0';
  static_assert('-' == '+' + 2);
  return static_cast<char>('+' + 2 * ((ka ^ step) & 1));
}

formats::TargetRecord toTargetRecord(const formats::SourceRecord& source) {
  // The constant members are those of kConstantTarget.
  formats::TargetRecord target = kConstantTarget;
  target.scaledFrequency = source.frequency * kFrequencyScale;
  target.firstJ = source.firstJ;
  target.firstKa = source.firstKa;
  target.firstJPlusOne = plusOne(source.firstJ);
  target.secondJ = source.secondJ;
  target.secondKa = source.secondKa;
  target.secondJPlusOne = plusOne(source.secondJ);
  if (source.symmetry == 'A') {
    target.firstSign = paritySign(source.firstJ, source.firstKa, source.firstKc);
    target.secondSign = paritySign(source.secondJ, source.secondKa, source.secondKc);
  } else {
    target.firstSign = ' ';
    target.secondSign = ' ';
  }
  return target;
}

}  // namespace zeph::convert
