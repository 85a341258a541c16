// The Integer field's quick path against the rule over arbitrary texts of up
// to 19 bytes, the longest field the readers are given. What the quick path
// takes it must read as the rule does; what it declines it must leave
// untouched; and it must take every text of its shape, a blank or a digit
// and then a digit, or it would be no quick path.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/field_readers.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.size() > formats::kLongestNumericField) return -1;  // not a field the reader is given

  constexpr std::int32_t kUntouched = -123456789;
  std::int32_t quick = kUntouched;
  std::int32_t byTheRule = kUntouched;
  const bool taken = formats::readTwoColumnsQuickly(text, quick);
  const bool accepted = formats::readIntegerByTheRule(text, byTheRule);
  const auto digit = [](char byte) { return byte >= '0' && byte <= '9'; };
  const bool ofItsShape = text.size() == 2 && (text[0] == ' ' || digit(text[0])) && digit(text[1]);
  fuzz::require(taken == ofItsShape, "the quick path takes exactly a blank or a digit, then a digit", text);
  if (taken) {
    fuzz::require(accepted && quick == byTheRule, "the quick path reads as the rule does",
                  std::string(text) + ": " + std::to_string(quick) + " vs " + std::to_string(byTheRule));
  } else {
    fuzz::require(quick == kUntouched, "the quick path leaves a text it declines untouched", text);
  }
  // What the field reader gives is the rule's, whichever way it goes.
  std::int32_t read = kUntouched;
  fuzz::require(formats::readInteger(text, read) == accepted && read == byTheRule,
                "readInteger gives what the rule gives", text);
  return 0;
}
