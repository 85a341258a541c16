// The quick paths for everyday field texts and values against the general
// rules, on arbitrary field text, for Fixed and Integer fields. A quick
// reading may decline any text, but a text it takes must read exactly as the
// general reader reads it, and the reader as a whole (quick path first) must
// accept, refuse and read exactly what the general reader does. The same for
// writing: the value read (or the text's first bytes taken as a number)
// written by the writer as a whole, and by the quick writing when it takes
// it, must be the general writer's bytes.
//
// Input: a byte for the implied decimals, a byte for the written field's
// width and decimals, then the text (up to 19 bytes, the longest field).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/everyday_readers.h"
#include "formats/everyday_writers.h"
#include "formats/field_readers.h"
#include "formats/field_writers.h"
#include "fuzz_check.h"

namespace zeph::fuzz {
namespace {

bool sameReading(bool accepted, double value, bool expectedAccepted, double expected) {
  if (accepted != expectedAccepted) return false;
  return !accepted || std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected);
}

void checkWriting(double value, std::size_t width, int decimals, std::string_view text) {
  std::string general(width, ' ');
  formats::writeFixedGeneral(value, decimals, general);
  std::string whole(width, '#');
  formats::formatFixed(value, decimals, whole);
  const std::string detail = std::string(text) + " written " + whole + " by the rule " + general;
  require(whole == general, "the writer writes what the general rule writes", detail);
  std::string quick(width, ' ');
  if (formats::writeEverydayFixed(value, decimals, quick)) {
    require(quick == general, "the quick writing writes what the general rule writes", detail + " quick " + quick);
  } else {
    require(quick == std::string(width, ' '), "the quick writing leaves a field it declines untouched", quick);
  }
}

void checkIntegerWriting(std::int32_t value, std::size_t width, std::string_view text) {
  std::string general(width, ' ');
  formats::writeIntegerGeneral(value, general);
  std::string whole(width, '#');
  formats::formatInteger(value, whole);
  const std::string detail = std::string(text) + " written " + whole + " by the rule " + general;
  require(whole == general, "the integer writer writes what the general rule writes", detail);
  std::string quick(width, ' ');
  if (formats::writeEverydayInteger(value, quick)) {
    require(quick == general, "the quick integer writing writes what the general rule writes", detail + " quick " + quick);
  } else {
    require(quick == std::string(width, ' '), "the quick integer writing leaves a field it declines untouched", quick);
  }
}

}  // namespace
}  // namespace zeph::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  using fuzz::require;
  fuzz::Bytes bytes(data, size);
  const int decimals = bytes.byte() % 20;
  const std::uint8_t shape = bytes.byte();
  const std::string_view text = bytes.rest();
  if (text.size() > formats::kLongestNumericField) return -1;  // not a field the reader is given

  double general = 0.0;
  const bool generalAccepted = formats::readFixedGeneral(text, decimals, general);
  double whole = 0.0;
  const bool wholeAccepted = formats::readFixed(text, decimals, whole);
  require(fuzz::sameReading(wholeAccepted, whole, generalAccepted, general),
          "the reader accepts, refuses and reads what the general reader does", text);
  constexpr double kUntouched = -0.5;
  double quick = kUntouched;
  if (formats::readEverydayFixed(text, decimals, quick)) {
    require(fuzz::sameReading(true, quick, generalAccepted, general),
            "a text the quick reading takes reads as the general reader reads it", text);
  } else {
    require(std::bit_cast<std::uint64_t>(quick) == std::bit_cast<std::uint64_t>(kUntouched),
            "the quick reading leaves the value of a text it declines untouched", text);
  }

  const std::size_t width = 1 + shape % 19;
  const int writtenDecimals = (shape / 19) % 20;
  if (generalAccepted) fuzz::checkWriting(general, width, writtenDecimals, text);
  if (text.size() >= sizeof(double)) {
    double raw = 0.0;
    std::memcpy(&raw, text.data(), sizeof raw);
    fuzz::checkWriting(raw, width, writtenDecimals, text);
  }

  std::int32_t generalInteger = 0;
  const bool integerAccepted = formats::readIntegerGeneral(text, generalInteger);
  std::int32_t wholeInteger = 0;
  require(formats::readInteger(text, wholeInteger) == integerAccepted && (!integerAccepted || wholeInteger == generalInteger),
          "the integer reader accepts, refuses and reads what the general reader does", text);
  constexpr std::int32_t kUntouchedInteger = -77;
  std::int32_t quickInteger = kUntouchedInteger;
  if (formats::readEverydayInteger(text, quickInteger)) {
    require(integerAccepted && quickInteger == generalInteger,
            "a text the quick integer reading takes reads as the general reader reads it", text);
  } else {
    require(quickInteger == kUntouchedInteger, "the quick integer reading leaves a value it declines untouched", text);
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
