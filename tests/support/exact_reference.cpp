/*
 * Reads and writes numbers in fixed-width text fields by working on strings of decimal digits.
 * Reading gathers the sign, digits and exponent from the field, rebuilds them as plain decimal
 * text and leaves the conversion to strtod. Writing expands a double into its full decimal digits
 * with big-number arithmetic, then rounds and lays out that string, so no floating-point
 * arithmetic touches the result.
 */
#include "support/exact_reference.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace zeph::reference {
namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The text, lower-cased byte by byte in the ASCII letters only.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& byte : lower) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return lower;
}

FixedReading rejected() { return {}; }
FixedReading accepted(double value, std::string plain = {}) { return {true, value, std::move(plain)}; }

// A natural number in base 10^9, least significant limb first.
class Decimal {
 public:
  // Zero still gets one limb, because digits() reads the last limb without a check.
  explicit Decimal(std::uint64_t value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += std::uint64_t{limb} * factor;
      limb = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
    // The carry left over can exceed one limb, since a 32-bit factor may be larger than the base,
    // so it is split until nothing remains.
    for (; carry != 0; carry /= kBase) limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    // Limbs below the top one are padded to nine digits: 1000000005 is held as 5 and 1, and must
    // print as 1 followed by 000000005.
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      text += std::string(9 - part.size(), '0') + part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// A word left-justified after its blank, or asterisks when it is too long.
std::string wordField(std::string_view word, std::size_t width) {
  // The blank in front of the word counts towards the width, so " NaN" needs four columns and
  // gives asterisks in three.
  if (word.size() > width) return std::string(width, '*');
  return std::string(word) + std::string(width - word.size(), ' ');
}

}  // namespace

// The text must use a point as its decimal mark, and strtod accepts that only while the C locale
// does too. Too large a number comes back as infinity, which the reader below checks for.
double correctlyRounded(const std::string& plain) {
  errno = 0;
  return std::strtod(plain.c_str(), nullptr);
}

FixedReading readFixedReference(std::string_view text, int decimals) {
  std::size_t at = 0;
  const auto atByte = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };

  // Blanks and the control bytes from tab to carriage return, before anything else.
  while (at < text.size() && (text[at] == ' ' || (text[at] >= 9 && text[at] <= 13))) ++at;
  // Kept apart from `negative` because NaN is refused after a plus as well as after a minus.
  bool signWritten = false;
  bool negative = false;
  if (atByte(at) == '+' || atByte(at) == '-') {
    signWritten = true;
    negative = text[at++] == '-';
  }

  // A word must be whole and must end the text.
  std::size_t word = at;
  while (atByte(word) == ' ') ++word;
  const char first = atByte(word);
  if (first == 'i' || first == 'I') {
    if (lowerCase(text.substr(word)) != "infinity") return rejected();
    return accepted(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
  }
  if (first == 'n' || first == 'N') {
    if (signWritten || lowerCase(text.substr(word)) != "nan") return rejected();
    return accepted(std::numeric_limits<double>::quiet_NaN());
  }

  // Mantissa: digits before and after at most one point, blanks ignored.
  std::string whole, fraction;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte == ' ') continue;
    if (isDigit(byte)) {
      (point ? fraction : whole) += byte;
    } else if (byte == '.' && !point) {
      point = true;
    } else {
      // The byte stays unread for the exponent step to judge, which is also where a second point
      // is refused.
      break;
    }
  }

  // Exponent: a letter and then at most one sign before the first digit, or
  // a bare sign and then no other.
  std::string exponentDigits;
  bool exponentNegative = false;
  if (at < text.size()) {
    const std::string_view letters = "EeDdQq";
    // After a letter one sign may follow, so 1E+5 reads; after a bare sign none may, so 1+-5 is
    // refused. No digits at all counts as exponent 0.
    bool signAllowed = false;
    if (letters.find(text[at]) != std::string_view::npos) {
      signAllowed = true;
    } else if (text[at] == '+' || text[at] == '-') {
      exponentNegative = text[at] == '-';
    } else {
      return rejected();
    }
    for (++at; at < text.size(); ++at) {
      const char byte = text[at];
      if (byte == ' ') continue;
      if (isDigit(byte)) {
        exponentDigits += byte;
        signAllowed = false;
      } else if ((byte == '+' || byte == '-') && signAllowed) {
        exponentNegative = byte == '-';
        signAllowed = false;
      } else {
        return rejected();
      }
    }
  }

  const std::string allDigits = whole + fraction;
  // An empty or blank field ends here too and reads as zero. The sign is dropped, so -0 gives
  // positive zero, and no plain text is returned.
  if (allDigits.find_first_not_of('0') == std::string::npos) return accepted(0.0);

  // Without a point the last `decimals` digits are decimals.
  if (!point) {
    // With 5 decimals, 123 is padded to 00123 and becomes 0.00123. This holds even when an
    // exponent was written. `decimals` must not be negative, as the cast would make it huge.
    const auto implied = static_cast<std::size_t>(decimals);
    if (whole.size() < implied) whole.insert(0, implied - whole.size(), '0');
    fraction = whole.substr(whole.size() - implied);
    whole.resize(whole.size() - implied);
  }
  std::string plain = negative ? "-" : "";
  plain += (whole.empty() ? "0" : whole) + "." + fraction + "e" + (exponentNegative ? "-" : "") +
           (exponentDigits.empty() ? "0" : exponentDigits);
  const double value = correctlyRounded(plain);
  // Only overflow is refused; a number too small for a double is accepted as whatever strtod
  // gives.
  if (std::isinf(value)) return rejected();
  return accepted(value, std::move(plain));
}

// Gives the digits of the magnitude only; the caller takes the sign from the value. The value must
// be finite, since the exponent bits of infinity and NaN would be expanded like any other.
ExactDecimal exactDecimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) significand |= std::uint64_t{1} << 52;
  // 1075 is the exponent bias 1023 plus the 52 fraction bits. Subnormals share the exponent of
  // biased 1 but lack the implicit top bit.
  int exponent = (biased == 0 ? 1 : biased) - 1075;  // |value| = significand x 2^exponent

  Decimal number(significand);
  ExactDecimal exact;
  if (exponent >= 0) {
    for (; exponent >= 30; exponent -= 30) number.multiplyBy(1u << 30);
    number.multiplyBy(1u << exponent);
  } else {
    // significand / 2^n = significand x 5^n / 10^n
    exact.fractionDigits = static_cast<std::size_t>(-exponent);
    // Thirteen fives at a time, because 5^13 is the largest power of five that fits in 32 bits.
    for (int n = -exponent; n > 0; n -= 13) {
      std::uint32_t power = 1;
      for (int k = 0; k < std::min(n, 13); ++k) power *= 5;
      number.multiplyBy(power);
    }
  }
  exact.digits = number.digits();
  // Only zeros after the point are removed, so 100 keeps its own. For 0.5 the digits shrink to 5
  // with one fraction digit.
  while (exact.fractionDigits > 0 && exact.digits.size() > 1 && exact.digits.back() == '0') {
    exact.digits.pop_back();
    --exact.fractionDigits;
  }
  return exact;
}

// `exact` must be the expansion of `value`, which itself supplies only the sign and the NaN and
// infinity cases.
std::string fixedFieldReference(double value, const ExactDecimal& exact, std::size_t width, int decimals) {
  if (std::isnan(value)) return wordField(" NaN", width);
  if (std::isinf(value)) return wordField(value < 0 ? " -Infinity" : " Infinity", width);
  std::string digits = exact.digits;
  std::size_t fraction = exact.fractionDigits;
  // Ensures a digit before the point: 5 with three fraction digits becomes 0005.
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  const auto wanted = static_cast<std::size_t>(decimals);
  if (fraction < wanted) digits.append(wanted - fraction, '0'), fraction = wanted;

  // Keep `decimals` digits after the point; the first dropped digit decides.
  const std::size_t kept = digits.size() - fraction + wanted;
  // The digits are exact, so the first dropped one settles it, and halves go away from zero: 0.125
  // to two decimals gives 0.13.
  const bool roundUp = kept < digits.size() && digits[kept] >= '5';
  digits.resize(kept);
  if (roundUp) {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      // Every digit was a nine: 9.99 to one decimal goes from 99 to 00 and then 100, read as 10.0.
      digits.insert(0, "1");
    } else {
      ++digits[at - 1];
    }
  }

  std::string whole = digits.substr(0, digits.size() - wanted);
  // A whole part of zeros becomes empty, which marks below that the leading 0 is optional.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  // Judged after rounding, so -0.004 to two decimals is written without its minus.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::string sign = std::signbit(value) && !zero ? "-" : "";
  const std::string tail = "." + digits.substr(digits.size() - wanted);

  std::string text = sign + (whole.empty() ? "0" : whole) + tail;
  // 0.25 in three columns is written .25.
  if (text.size() > width && whole.empty()) text = sign + tail;  // the lone 0 gives way
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

std::string fixedFieldReference(double value, std::size_t width, int decimals) {
  if (!std::isfinite(value)) return fixedFieldReference(value, ExactDecimal{}, width, decimals);
  return fixedFieldReference(value, exactDecimal(value), width, decimals);
}

std::string integerFieldReference(std::int32_t value, std::size_t width) {
  // Zero is written as an all-blank field.
  if (value == 0) return std::string(width, ' ');
  const std::string text = std::to_string(value);
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace zeph::reference
