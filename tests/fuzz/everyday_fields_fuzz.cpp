// The quick paths for everyday field texts and values against the general
// rules, on arbitrary field text, for Fixed and Integer fields. A quick
// reading may decline any text, but a text it takes must read exactly as the
// general reader reads it, and the reader as a whole (quick path first) must
// accept, refuse and read exactly what the general reader does. The same for
// writing: the value read (or the text's first bytes taken as a number)
// written by the writer as a whole, and by the quick writing when it takes
// it, must be the general writer's bytes.
//
// The same for a whole converted line: a source record made from the input
// (the value read, or the text's first bytes, as its frequency; the text's
// bytes as its quantum numbers) mapped and laid out as the converter does
// it must be the line the general writers lay out field by field.
//
// Input: a byte for the implied decimals, a byte for the written field's
// width and decimals, then the text (up to 19 bytes, the longest field).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "convert/record_mapping.h"
#include "formats/everyday_readers.h"
#include "formats/everyday_writers.h"
#include "formats/field_readers.h"
#include "formats/field_writers.h"
#include "formats/target_line.h"
#include "fuzz_check.h"
#include "support/line_by_the_rules.h"

namespace zeph::fuzz {
namespace {

bool sameReading(bool accepted, double value, bool expectedAccepted, double expected) {
  if (accepted != expectedAccepted) return false;
  return !accepted || std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected);
}

// One value written into a field of `width` columns by the general rule
// (into a blank field), by the writer as a whole (into a field of '#', which
// it must blank itself), and by the quick writing (into a blank field, which
// it must leave as it is when it declines). Each field stands between guard
// columns that no writing may touch.
template <typename General, typename Whole, typename Quick>
void checkWriting(std::size_t width, General general, Whole whole, Quick quick, std::string_view text) {
  constexpr std::size_t kGuard = 4;
  const std::string guard(kGuard, '|');
  const auto fieldOf = [&](std::string& written) { return std::span<char>(written.data() + kGuard, width); };
  const std::string blank = guard + std::string(width, ' ') + guard;
  std::string byRule = blank;
  general(fieldOf(byRule));
  std::string byWhole = guard + std::string(width, '#') + guard;
  whole(fieldOf(byWhole));
  const std::string detail = std::string(text) + " written " + byWhole + " by the rule " + byRule;
  require(byRule.starts_with(guard) && byRule.ends_with(guard), "the general rule writes only its field", byRule);
  require(byWhole == byRule, "the writer writes what the general rule writes", detail);
  std::string byQuick = blank;
  if (quick(fieldOf(byQuick))) {
    require(byQuick == byRule, "the quick writing writes what the general rule writes", detail + " quick " + byQuick);
  } else {
    require(byQuick == blank, "the quick writing leaves a field it declines untouched", byQuick);
  }
}

void checkFixedWriting(double value, std::size_t width, int decimals, std::string_view text) {
  checkWriting(
      width, [&](std::span<char> field) { formats::writeFixedGeneral(value, decimals, field); },
      [&](std::span<char> field) { formats::formatFixed(value, decimals, field); },
      [&](std::span<char> field) { return formats::writeEverydayFixed(value, decimals, field); }, text);
}

void checkIntegerWriting(std::int32_t value, std::size_t width, std::string_view text) {
  checkWriting(
      width, [&](std::span<char> field) { formats::writeIntegerGeneral(value, field); },
      [&](std::span<char> field) { formats::formatInteger(value, field); },
      [&](std::span<char> field) { return formats::writeEverydayInteger(value, field); }, text);
}

// Quantum numbers from the text's bytes: mostly of one or two digits, on
// both sides of 99 and 100, and now and then (as `shape` asks) far outside
// any field.
void checkConvertedLine(double frequency, std::uint8_t shape, std::string_view text) {
  if (text.size() < 6) return;
  const auto number = [&](std::size_t i) {
    const std::int32_t small = static_cast<std::int8_t>(text[text.size() - 1 - i]);
    return (shape >> i) & 1 && (shape & 0x80) ? static_cast<std::int32_t>(static_cast<std::uint32_t>(small) * 40503u)
                                              : small;
  };
  formats::SourceRecord source;
  source.firstJ = number(0);
  source.firstKa = number(1);
  source.firstKc = number(2);
  source.secondJ = number(3);
  source.secondKa = number(4);
  source.secondKc = number(5);
  source.symmetry = (shape & 0x40) ? 'A' : 'E';
  source.frequency = frequency;
  formats::TargetLine line;
  line.fill('#');
  convert::layOutConvertedLine(source, line);
  const formats::TargetLine expected = reference::lineByTheRules(convert::toTargetRecord(source));
  require(line == expected, "the converted line is what the general writers lay out",
          std::string(line.data(), line.size()) + " by the rules " + std::string(expected.data(), expected.size()));
}

}  // namespace
}  // namespace zeph::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  fuzz::Bytes bytes(data, size);

  // Reading.
  const int decimals = bytes.byte() % 20;
  const std::uint8_t shape = bytes.byte();
  const std::string_view text = bytes.rest();
  if (text.size() > formats::kLongestNumericField) return -1;  // not a field the reader is given

  double general = 0.0;
  const bool generalAccepted = formats::readFixedGeneral(text, decimals, general);
  double whole = 0.0;
  const bool wholeAccepted = formats::readFixed(text, decimals, whole);
  fuzz::require(fuzz::sameReading(wholeAccepted, whole, generalAccepted, general),
          "the reader accepts, refuses and reads what the general reader does", text);
  constexpr double kUntouched = -0.5;
  double quick = kUntouched;
  if (formats::readEverydayFixed(text, decimals, quick)) {
    fuzz::require(fuzz::sameReading(true, quick, generalAccepted, general),
            "a text the quick reading takes reads as the general reader reads it", text);
  } else {
    fuzz::require(std::bit_cast<std::uint64_t>(quick) == std::bit_cast<std::uint64_t>(kUntouched),
            "the quick reading leaves the value of a text it declines untouched", text);
  }

  const std::size_t width = 1 + shape % 19;
  const int writtenDecimals = (shape / 19) % 20;
  if (generalAccepted) fuzz::checkFixedWriting(general, width, writtenDecimals, text);
  if (text.size() >= sizeof(double)) {
    double raw = 0.0;
    std::memcpy(&raw, text.data(), sizeof raw);
    fuzz::checkFixedWriting(raw, width, writtenDecimals, text);
    fuzz::checkConvertedLine(generalAccepted ? general : raw, shape, text);
  }

  std::int32_t generalInteger = 0;
  const bool integerAccepted = formats::readIntegerGeneral(text, generalInteger);
  std::int32_t wholeInteger = 0;
  fuzz::require(formats::readInteger(text, wholeInteger) == integerAccepted && (!integerAccepted || wholeInteger == generalInteger),
          "the integer reader accepts, refuses and reads what the general reader does", text);
  constexpr std::int32_t kUntouchedInteger = -77;
  std::int32_t quickInteger = kUntouchedInteger;
  if (formats::readEverydayInteger(text, quickInteger)) {
    fuzz::require(integerAccepted && quickInteger == generalInteger,
            "a text the quick integer reading takes reads as the general reader reads it", text);
  } else {
    fuzz::require(quickInteger == kUntouchedInteger, "the quick integer reading leaves a value it declines untouched", text);
  }
  const std::size_t integerWidth = shape % 13;
  if (integerAccepted) fuzz::checkIntegerWriting(generalInteger, integerWidth, text);
  if (text.size() >= sizeof(std::int32_t)) {
    std::int32_t raw = 0;
    std::memcpy(&raw, text.data(), sizeof raw);
    fuzz::checkIntegerWriting(raw, integerWidth, text);
  }
  return 0;
}
