// The Fixed field reader over arbitrary texts of up to 19 bytes, the longest
// it takes. Whatever it accepts must be the correctly rounded value of the
// text, and it must accept exactly the texts the field's grammar allows: both
// are compared with a reference that takes the text apart on its own and
// leaves the rounding to the C library's strtod.
//
// Input: one byte for the number of implied decimals, then the text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/field_readers.h"
#include "fuzz_check.h"
#include "support/exact_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  fuzz::Bytes bytes(data, size);
  const int decimals = bytes.byte() % 20;
  const std::string_view text = bytes.rest();
  if (text.size() > formats::kLongestNumericField) return -1;  // not a field the reader is given

  double value = 0.0;
  const std::optional<double> read =
      formats::readFixed(text, decimals, value) ? std::optional<double>(value) : std::nullopt;
  const reference::FixedReading expected = reference::readFixedReference(text, decimals);
  fuzz::require(read.has_value() == expected.accepted,
                read ? "the reader accepts only what the grammar allows" : "the reader accepts what the grammar allows",
                text);
  if (!read) return 0;
  const bool same = std::isnan(*read) ? std::isnan(expected.value)
                                      : std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(expected.value);
  fuzz::require(same, "an accepted text reads as its correctly rounded value", std::string(text) + " vs " + expected.plain);
  return 0;
}
