// The field writers over arbitrary values and widths. Each must fill exactly
// the bytes of its field, every time: the field is a heap block of exactly
// that size, so a write past it is caught, and its bytes start as zeros that
// no rule writes. formatFixed must write what rounding the double's exact
// decimal expansion on paper gives; formatInteger and formatChar what their
// plain rules give.
//
// Input: a byte for the double's shape and bytes for its bits, the Fixed
// field's width and decimals, an integer and its width, a width for Char
// and the Char value's bytes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/field_writers.h"
#include "fuzz_check.h"
#include "support/exact_reference.h"

namespace zeph::fuzz {
namespace {

// A zero-filled block of exactly `width` bytes for a writer to fill.
class Field {
 public:
  explicit Field(std::size_t width) : bytes_(new char[width]()), width_(width) {}
  std::span<char> span() { return {bytes_.get(), width_}; }
  std::string text() const { return {bytes_.get(), width_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t width_;
};

// Raw bits reach every double but seldom the ones that matter to the
// rounding; the other shapes aim at exact binary fractions (among them the
// exact halves of a decimal) and at short decimals, each nudged a few
// representable steps either way.
double valueOf(Bytes& bytes) {
  const std::uint8_t shape = bytes.byte();
  const auto raw = bytes.bits<std::uint64_t>();
  double value = 0;
  switch (shape % 4) {
    case 0:
      return std::bit_cast<double>(raw);
    case 1:  // up to 53 significant bits at a binary exponent from -90 to +37
      value = std::ldexp(static_cast<double>(raw >> 11), static_cast<int>(raw & 0x7f) - 90);
      break;
    case 2: {  // a decimal of up to 15 digits with 0 to 19 decimals
      const double digits = static_cast<double>((raw >> 8) % 1000000000000000u);
      value = digits / std::pow(10.0, static_cast<double>((raw & 0xff) % 20));
      break;
    }
    default:  // half of a unit in the d-th decimal, times an odd number
      value = static_cast<double>(2 * ((raw >> 8) % 100000000000u) + 1) /
              (2.0 * std::pow(10.0, static_cast<double>((raw & 0xff) % 12)));
      break;
  }
  for (int steps = (shape >> 2) % 8 - 4; steps != 0; steps += steps < 0 ? 1 : -1) {
    value = std::nextafter(value, steps < 0 ? -INFINITY : INFINITY);
  }
  return shape & 0x80 ? -value : value;
}

}  // namespace
}  // namespace zeph::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  using fuzz::require;
  fuzz::Bytes bytes(data, size);

  const double value = fuzz::valueOf(bytes);
  const std::size_t fixedWidth = 1 + bytes.byte() % 19;
  const int decimals = bytes.byte() % 20;
  fuzz::Field fixed(fixedWidth);
  formats::formatFixed(value, decimals, fixed.span());
  const std::string expectedFixed = reference::fixedFieldReference(value, fixedWidth, decimals);
  require(expectedFixed.size() == fixedWidth, "the reference field has the field's width");
  require(fixed.text() == expectedFixed, "formatFixed writes the exactly rounded field",
          fixed.text() + " expected " + expectedFixed + " for " + std::to_string(value) + " at " +
              std::to_string(fixedWidth) + "." + std::to_string(decimals));

  const auto integer = bytes.bits<std::uint32_t>();
  const std::size_t integerWidth = bytes.byte() % 21;
  fuzz::Field integerField(integerWidth);
  formats::formatInteger(static_cast<std::int32_t>(integer), integerField.span());
  require(integerField.text() == reference::integerFieldReference(static_cast<std::int32_t>(integer), integerWidth),
          "formatInteger writes the right-justified integer, blanks for zero, asterisks when too wide",
          integerField.text());

  const std::size_t charWidth = bytes.byte() % 21;
  const std::string_view chars = bytes.rest();
  fuzz::Field charField(charWidth);
  formats::formatChar(chars, charField.span());
  const std::string expectedChars = chars.size() >= charWidth
                                        ? std::string(chars.substr(0, charWidth))
                                        : std::string(charWidth - chars.size(), ' ') + std::string(chars);
  require(charField.text() == expectedChars, "formatChar writes the value's bytes as they are", charField.text());
  return 0;
}
