#include "formats/field_readers.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "formats/decimal_to_double.h"

namespace zeph::formats {
namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
bool isSign(char byte) { return byte == '+' || byte == '-'; }
bool isExponentLetter(char byte) {
  switch (byte) {
    case 'E': case 'e': case 'D': case 'd': case 'Q': case 'q':
      return true;
    default:
      return false;
  }
}

// Tab, line feed, vertical tab, form feed and carriage return are taken for
// blanks before a Fixed number begins, never inside it.
bool isLeadingFiller(char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

// The text must be the whole word, in any mix of letter case, and nothing more.
bool isWholeWord(std::string_view text, std::string_view lowerCaseWord) {
  if (text.size() != lowerCaseWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != lowerCaseWord[i]) return false;
  }
  return true;
}

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Beyond this an exponent cannot change the outcome: the value overflows or
// vanishes whatever its ten digits say.
constexpr int kExponentCap = 100000;

// The rest of the field after the mantissa when it starts with a letter of
// one of the words: the whole word, or nothing.
bool readWord(std::string_view rest, bool signWritten, bool negative, double& value) {
  if (isWholeWord(rest, "infinity")) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    value = negative ? -kInfinity : kInfinity;
    return true;
  }
  if (!signWritten && isWholeWord(rest, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

// The rest of the field after the mantissa, not empty: a letter and an
// optional sign, or a bare sign; then digits and blanks. One sign at most,
// and only before the first digit.
bool readExponent(std::string_view rest, int& exponent) {
  std::size_t at = 0;
  bool exponentSigned = false;
  bool exponentNegative = false;
  if (isExponentLetter(rest[at])) {
    ++at;
  } else if (isSign(rest[at])) {
    exponentSigned = true;
    exponentNegative = rest[at++] == '-';
  } else {
    return false;
  }
  bool digitSeen = false;
  int magnitude = 0;
  for (; at < rest.size(); ++at) {
    const char byte = rest[at];
    if (byte == ' ') continue;
    if (isDigit(byte)) {
      digitSeen = true;
      if (magnitude < kExponentCap) magnitude = magnitude * 10 + (byte - '0');
    } else if (isSign(byte) && !exponentSigned && !digitSeen) {
      exponentSigned = true;
      exponentNegative = byte == '-';
    } else {
      return false;
    }
  }
  exponent = exponentNegative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool readFixed(std::string_view text, int decimals, double& value) {
  assert(text.size() <= kLongestNumericField);
  std::size_t at = 0;
  const std::size_t end = text.size();
  while (at < end && isLeadingFiller(text[at])) ++at;
  bool signWritten = false;
  bool negative = false;
  if (at < end && isSign(text[at])) {
    signWritten = true;
    negative = text[at++] == '-';
  }

  // Mantissa: digits, blanks, at most one point.
  const std::size_t mantissaStart = at;
  std::uint64_t digits = 0;
  bool pointWritten = false;
  int digitsAfterPoint = 0;
  for (; at < end; ++at) {
    const char byte = text[at];
    const unsigned digit = static_cast<unsigned char>(byte) - unsigned{'0'};
    if (digit < 10) {
      digits = digits * 10 + digit;
      digitsAfterPoint += pointWritten;
    } else if (byte == ' ') {
      continue;
    } else if (byte == '.' && !pointWritten) {
      pointWritten = true;
    } else {
      break;
    }
  }

  int exponent = 0;
  if (at < end) {
    // The words stand alone after the sign, blanks apart: the mantissa stops
    // at their first letter having passed nothing else.
    const char stopLetter = static_cast<char>(text[at] | 0x20);
    const std::string_view rest(text.data() + at, text.size() - at);
    if ((stopLetter == 'i' || stopLetter == 'n') && onlyBlanks({text.data() + mantissaStart, at - mantissaStart})) {
      return readWord(rest, signWritten, negative, value);
    }
    if (!readExponent(rest, exponent)) return false;
  }

  // A mantissa of zeros is +0.0, whatever its sign and exponent.
  if (digits == 0) {
    value = 0.0;
    return true;
  }
  const int scale = exponent - (pointWritten ? digitsAfterPoint : decimals);
  const double magnitude = decimalToDouble(digits, scale);
  // Written digits are finite: an infinite result is an overflow.
  if (std::isinf(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace zeph::formats
