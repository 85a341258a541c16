#include "formats/field_readers.h"

#include <cassert>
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

// Beyond this an exponent cannot change the outcome: the value overflows or
// vanishes whatever its ten digits say.
constexpr int kExponentCap = 100000;

}  // namespace

std::optional<std::int32_t> readInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && isSign(text[at])) negative = text[at++] == '-';

  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte == ' ') continue;
    if (!isDigit(byte)) return std::nullopt;
    magnitude = magnitude * 10 + (byte - '0');
    if (magnitude > kLimit) return std::nullopt;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> readFixed(std::string_view text, int decimals) {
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

  std::size_t wordStart = at;
  while (wordStart < end && text[wordStart] == ' ') ++wordStart;
  if (wordStart < end) {
    const char first = text[wordStart] | 0x20;
    if (first == 'i') {
      if (!isWholeWord(text.substr(wordStart), "infinity")) return std::nullopt;
      constexpr double kInfinity = std::numeric_limits<double>::infinity();
      return negative ? -kInfinity : kInfinity;
    }
    if (first == 'n') {
      if (signWritten || !isWholeWord(text.substr(wordStart), "nan")) return std::nullopt;
      return std::numeric_limits<double>::quiet_NaN();
    }
  }

  // Mantissa: digits, blanks, at most one point.
  std::uint64_t digits = 0;
  bool pointWritten = false;
  int digitsAfterPoint = 0;
  for (; at < end; ++at) {
    const char byte = text[at];
    if (byte == ' ') continue;
    if (isDigit(byte)) {
      digits = digits * 10 + static_cast<std::uint64_t>(byte - '0');
      digitsAfterPoint += pointWritten;
    } else if (byte == '.' && !pointWritten) {
      pointWritten = true;
    } else {
      break;
    }
  }

  // Exponent: a letter and an optional sign, or a bare sign; then digits and
  // blanks. One sign at most, and only before the first digit.
  int exponent = 0;
  if (at < end) {
    bool exponentSigned = false;
    bool exponentNegative = false;
    if (isExponentLetter(text[at])) {
      ++at;
    } else if (isSign(text[at])) {
      exponentSigned = true;
      exponentNegative = text[at++] == '-';
    } else {
      return std::nullopt;
    }
    bool exponentDigitSeen = false;
    for (; at < end; ++at) {
      const char byte = text[at];
      if (byte == ' ') continue;
      if (isDigit(byte)) {
        exponentDigitSeen = true;
        if (exponent < kExponentCap) exponent = exponent * 10 + (byte - '0');
      } else if (isSign(byte) && !exponentSigned && !exponentDigitSeen) {
        exponentSigned = true;
        exponentNegative = byte == '-';
      } else {
        return std::nullopt;
      }
    }
    if (exponentNegative) exponent = -exponent;
  }

  // A mantissa of zeros is +0.0, whatever its sign and exponent.
  if (digits == 0) return 0.0;
  const int scale = exponent - (pointWritten ? digitsAfterPoint : decimals);
  const std::optional<double> magnitude = decimalToDouble(digits, scale);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

}  // namespace zeph::formats
