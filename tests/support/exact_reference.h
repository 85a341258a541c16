// Slow, plain references for the numeric field rules, written apart from the
// converter's own code so that the two can be compared: the reading of a
// Fixed field through the C library's correctly rounded strtod, and the
// writing of Fixed and Integer fields from a double's exact decimal expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeph::reference {

// The double nearest to a plain decimal number such as "-12.5e-3", ties to
// even; an infinity when it lies beyond the largest finite double.
double correctlyRounded(const std::string& plain);

// What a Fixed field's text reads as.
struct FixedReading {
  bool accepted = false;
  double value = 0.0;
  // The number as strtod was given it ("[-]DIGITS.DIGITSe[-]DIGITS"); empty
  // for a word, a mantissa of zeros and a text the rule rejects.
  std::string plain;
};

// Reads a Fixed field's text with `decimals` implied decimals: the text is
// taken apart by the field's grammar, its number written out plainly with the
// decimal point where the rule puts it, and that handed to strtod.
FixedReading readFixedReference(std::string_view text, int decimals);

// The exact value of a finite double's magnitude as decimal digits, with
// `fractionDigits` of them after the point.
struct ExactDecimal {
  std::string digits;
  std::size_t fractionDigits = 0;
};
ExactDecimal exactDecimal(double value);

// The Fixed field of `width` columns and `decimals` decimals for the value,
// rounded on paper from its exact expansion: the first dropped digit decides,
// 5 or more going away from zero.
std::string fixedFieldReference(double value, const ExactDecimal& exact, std::size_t width, int decimals);
std::string fixedFieldReference(double value, std::size_t width, int decimals);

// The Integer field of `width` columns for the value.
std::string integerFieldReference(std::int32_t value, std::size_t width);

}  // namespace zeph::reference
