/*
 * Runs tables of field texts through readInteger and readFixed and compares each outcome with a
 * known value or with a rejection. The small wrappers turn a reader's bool and output argument
 * into an optional, so a test can tell a rejected text from one that reads as zero. Doubles are
 * compared by their bits, which also checks the sign of zero. The two-column shortcut for integers
 * is run side by side with the general rule over short texts, and must agree with it on what it
 * accepts.
 */
#include "formats/field_readers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zeph::formats {
namespace {

using namespace std::string_view_literals;

// A text without a point is scaled by ten to the minus this, so "1234" reads as 0.0001234.
constexpr int kSourceDecimals = 7;  // the frequency field is Fixed 10.7
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Needed because 0.0 == -0.0 holds for doubles, while their bits differ in the sign; the cases
// that expect -0.0 would prove nothing with a plain comparison.
std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The readers' results as optionals, nothing for a conversion error.
std::optional<std::int32_t> integerOf(std::string_view text) {
  // A blank or empty field is accepted and reads as 0, so a failure can't be signalled by the
  // value and needs the empty optional.
  std::int32_t value = 0;
  if (!readInteger(text, value)) return std::nullopt;
  return value;
}
std::optional<double> fixedOf(std::string_view text, int decimals) {
  double value = 0.0;
  if (!readFixed(text, decimals, value)) return std::nullopt;
  return value;
}

// Readable form of a field text in failure messages: control bytes and bytes
// above 127 as \xNN.
std::string shown(std::string_view text) {
  std::string out = "'";
  for (const char byte : text) {
    // Plain char may be signed, which would make byte 0x80 negative and turn the shift below into
    // a negative index into kHex. As unsigned, 0xC3 gives indexes 12 and 3, shown as \xC3.
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 32 && code < 127) {
      out += byte;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    }
  }
  return out + "'";
}

TEST(ReadInteger, BlanksSignsAndDigits) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  // Blanks are skipped wherever they stand, so "1 2" is 12 and "- 0 9" is -9, and a text with no
  // digit at all is 0, even a lone sign. Leading zeros don't count towards the range. The minimum
  // has a magnitude one above the maximum, so it catches a reader that builds a positive 32-bit
  // value first and negates it afterwards.
  const Case cases[] = {
      {" 5", 5},   {"5 ", 5},   {"+5", 5},  {"-5", -5},   {"- 5", -5}, {"  ", 0},
      {"", 0},     {"+", 0},    {"-", 0},   {" - ", 0},   {"0", 0},    {"-0", 0},
      {"1 2", 12}, {" 9 9", 99}, {"07", 7}, {"- 0 9", -9}, {"9", 9},   {"  +  1 0 ", 10},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"  0000000002147483647", 2147483647},
      {"-2 147 483 648", std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    const std::optional<std::int32_t> value = integerOf(c.text);
    ASSERT_TRUE(value.has_value()) << shown(c.text);
    EXPECT_EQ(*value, c.value) << shown(c.text);
  }
}

// Every text of one and two bytes, and three-byte texts of the bytes a field
// holds: the quick path takes exactly a blank or a digit and then a digit,
// reads each as the rule does, and leaves the value of any other untouched.
TEST(ReadInteger, QuickPathAgreesWithTheRule) {
  // A marker that no text tried here can yield, since three bytes give at most 999 and at least
  // -99. If it is still there after the call, the quick path wrote nothing.
  constexpr std::int32_t kUntouched = -123456789;
  const auto digit = [](char byte) { return byte >= '0' && byte <= '9'; };
  int failures = 0;
  int taken = 0;
  const auto check = [&](std::string_view text) {
    std::int32_t quick = kUntouched;
    std::int32_t byTheRule = kUntouched;
    const bool quickTaken = readTwoColumnsQuickly(text, quick);
    const bool accepted = readIntegerByTheRule(text, byTheRule);
    const bool ofItsShape = text.size() == 2 && (text[0] == ' ' || digit(text[0])) && digit(text[1]);
    taken += quickTaken;
    // Being declined by the quick path is no statement about validity: "-5" and "5 " are good
    // integers by the rule, yet lack the shape and must be declined. Only for taken texts do both
    // values have to match.
    const bool agrees = quickTaken == ofItsShape && (quickTaken ? accepted && quick == byTheRule : quick == kUntouched);
    // The count goes up for each disagreement, but only the first five print a message; the check
    // after the loops still fails on the full number.
    if (!agrees && ++failures <= 5) ADD_FAILURE() << shown(text) << ": quick " << quick << ", by the rule " << byTheRule;
  };
  // The counters are int because a char could never reach 256 and the loop would not end.
  for (int first = 0; first < 256; ++first) {
    check(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) check(std::string{static_cast<char>(first), static_cast<char>(second)});
  }
  // The sv suffix matters: a range-for over the bare literal would also visit its terminating zero
  // byte.
  for (const char first : " 09-+x"sv) {
    for (const char second : " 09-+x"sv) {
      for (const char third : " 09-+x"sv) check(std::string{first, second, third});
    }
  }
  EXPECT_EQ(failures, 0);
  // Guards against a quick path that declines everything. Only two-byte texts can count, with 11
  // choices for the first byte and 10 for the second, so 110.
  EXPECT_EQ(taken, 11 * 10);  // a blank or a digit, then a digit
}

TEST(ReadInteger, StrayBytesAndOutOfRangeAreRejected) {
  // Signs are valid only once and before the digits, so "+-5" and "5+" fail. Tabs and other
  // control bytes are refused even in front, unlike in readFixed. The literal "\x01" "5" is split
  // because a hex escape would otherwise swallow the 5 as another hex digit.
  const std::string_view cases[] = {
      "5-", "5.", "A5", "a ", "\t5", " \t", "5\t", "F", "1_", "+-5", "--5", "5+", "1,",
      "\r5", "\x01" "5", "\x7f", "\x80", "5\xff", "\xc3\xa9", "1e2", "0x1",
      "2147483648", "-2147483649", "99999999999999999999", "+ 2147483648",
  };
  for (const std::string_view text : cases) {
    EXPECT_FALSE(integerOf(text).has_value()) << shown(text);
  }
  // A zero byte is a control byte like any other.
  EXPECT_FALSE(integerOf(std::string_view("5\0", 2)).has_value());
}

struct FixedCase {
  std::string_view text;
  double value;
};

// The ASSERT leaves only this helper when a text is rejected, so the calling loop goes on with the
// rest of its table.
void expectReadsExactly(const FixedCase& c, int decimals = kSourceDecimals) {
  const std::optional<double> value = fixedOf(c.text, decimals);
  ASSERT_TRUE(value.has_value()) << shown(c.text) << " with " << decimals << " decimals";
  EXPECT_EQ(bitsOf(*value), bitsOf(c.value))
      << shown(c.text) << " with " << decimals << " decimals read as " << *value << ", expected " << c.value;
}

TEST(ReadFixed, PointImpliedDecimalsAndBlanks) {
  // The implied decimals apply only when no point is written: "-900." is -900, while "-900" is
  // -900 x 10^-7 = -0.00009. Control whitespace is skipped at the start only; the rejection table
  // further down has "1\t" and "- \t1".
  const FixedCase cases[] = {
      {"", 0.0},
      {"          ", 0.0},
      {"12.5", 12.5},
      {"-900.", -900.0},
      {"  -900.000", -900.0},
      {"-9.0E2", -900.0},
      {"      -900", -0.00009},
      {"-900", -0.00009},
      {"1234567890", 123.456789},
      {"1 2 3.4   ", 123.4},
      {"1234", 0.0001234},
      {"+ 1 . 5", 1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"0000000001", 1e-7},
      {"9999999999", 999.9999999},
      {"1.2345678", 1.2345678},
      {"-.0000001", -1e-7},
      {"\t\r\n\v\f 1.5", 1.5},
      {"\t-3.25", -3.25},
      {"\r\r+7.", 7.0},
  };
  for (const FixedCase& c : cases) expectReadsExactly(c);
}

TEST(ReadFixed, ExponentForms) {
  // Implied decimals and exponent add up: "15E2" is 15 x 10^(2-7) = 0.00015, and "-15+9" is -15 x
  // 10^2 = -1500. An exponent without digits counts as 0, so "5-" is 5 x 10^-7. Blanks inside the
  // exponent are skipped, which makes "E0 0 3" an exponent of 3.
  const FixedCase cases[] = {
      {"1.5E3", 1500.0},  {"1.5e3", 1500.0},  {"1.5D3", 1500.0},  {"1.5d3", 1500.0},
      {"1.5Q3", 1500.0},  {"1.5q3", 1500.0},  {"1.5+3", 1500.0},  {"1.5E+3", 1500.0},
      {"1.5E 3", 1500.0}, {"1.5 E + 3", 1500.0}, {"1.5E-3", 0.0015}, {"1.5-3", 0.0015},
      {"1.5d-3", 0.0015}, {"15E2", 0.00015},  {"15-2", 1.5e-8}, {"-15+9", -1500.0},
      {"1.5E", 1.5},      {"1.5E+", 1.5},     {"1.5+", 1.5},      {"5-", 5e-7},
      {"1.5E0 0 3", 1500.0}, {"2.E-0", 2.0},  {"1E22", 1e15},     {"1.E22", 1e22},
      {"1.E23", 1e23},    {"1.E-23", 1e-23},  {"1.E308", 1e308},  {"1.7976931E308", 1.7976931e308},
  };
  for (const FixedCase& c : cases) expectReadsExactly(c);
}

TEST(ReadFixed, ZerosUnderflowAndSubnormals) {
  const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
  const FixedCase cases[] = {
      // A mantissa of zeros is +0.0 whatever the sign and exponent.
      {"-0.0", 0.0}, {"-0", 0.0}, {"-", 0.0}, {"+", 0.0}, {"-.", 0.0}, {"-0E-999", 0.0},
      {"0E999", 0.0}, {"-000.000E5", 0.0}, {"-E5", 0.0},
      {"--1", 0.0},  // the second sign starts an exponent: no mantissa digit
      // A nonzero value too small for any double keeps its sign.
      {"-1E-999", -0.0}, {"1E-999", 0.0}, {"-1.E-330", -0.0},
      {"2.47E-324", 0.0},           // below half of the smallest subnormal
      {"-2.48E-324", -smallestSubnormal},  // above it
      {"4.9406564E-324", smallestSubnormal},
      {"1.E-310", 1e-310},
      {"-2.225E-308", -2.225e-308},
      {"2.2250738E-308", 2.2250738e-308},  // just below the smallest normal
      {"2.2250739E-308", 2.2250739e-308},  // just above it
      {"12345E-320", 12345e-327},
  };
  for (const FixedCase& c : cases) expectReadsExactly(c);
}

TEST(ReadFixed, InfinityAndNaNWords) {
  // Case is ignored, and blanks may stand between the sign and the word.
  const FixedCase infinities[] = {
      {"  Infinity", kInfinity}, {" -Infinity", -kInfinity}, {"+infinity", kInfinity},
      {"INFINITY", kInfinity},   {"- iNfInItY", -kInfinity}, {"\tInfinity", kInfinity},
  };
  for (const FixedCase& c : infinities) expectReadsExactly(c);

  // NaN never equals itself and has many bit patterns, so these texts are checked by class and by
  // a clear sign bit instead of through expectReadsExactly.
  for (const std::string_view text : {"       NaN"sv, "       nan"sv, "NAN"sv, "\t\rnAn"sv}) {
    const std::optional<double> value = fixedOf(text, kSourceDecimals);
    ASSERT_TRUE(value.has_value()) << shown(text);
    EXPECT_TRUE(std::isnan(*value)) << shown(text);
    EXPECT_FALSE(std::signbit(*value)) << shown(text);
  }

  // The words are stricter than numbers: they must end the text, so trailing blanks are refused
  // here though "1 2 3.4   " is accepted. NaN takes no sign, and shortened forms such as "Inf"
  // fail.
  const std::string_view rejected[] = {
      "Infinity  ", "      -NaN", "     +NaN", "0Infinity", ".Infinity", "Infinitx", "Infinity1",
      "1NaN", "NaN.", "NaNa", "Inf", "Na", "i", "n", "-I", "Infinit", "Infinity\t", "- Inf",
  };
  for (const std::string_view text : rejected) {
    EXPECT_FALSE(fixedOf(text, kSourceDecimals).has_value()) << shown(text);
  }
}

TEST(ReadFixed, StrayBytesAndOverflowAreRejected) {
  // Overflow is an error, whereas underflow quietly gives a zero. "9.E308" fails although its
  // exponent is in range, because the largest double is about 1.798E308.
  const std::string_view cases[] = {
      "1.2.3", "1.5E3.0", "1.5E+-3", "1.5E--3", "1.5+-3", "1.5E3-", "1.5E3+1", "1.5-3-",
      "1.5E3E", "1.5EE3", "1.5E3D", "abc", "1.5x", "1\t", "1.5\t", "- \t1", "1_0",
      "+-+1", "1.5\r", "\x01" "1", "1\x80", "\xff", "1.5f", "0x10", "1,5",
      "1E999", "-1E999", "9.E308", "9.E309", "1.8E308", "-1.8E308", "1E99999999", "9.99E+308",
  };
  for (const std::string_view text : cases) {
    EXPECT_FALSE(fixedOf(text, kSourceDecimals).has_value()) << shown(text);
  }
  // The explicit length keeps the zero byte in the view; built from the literal alone it would end
  // before that byte and read as a valid "1".
  EXPECT_FALSE(fixedOf(std::string_view("1\0", 2), kSourceDecimals).has_value());
}

TEST(ReadFixed, DecimalsCountOnlyWithoutAPoint) {
  struct Case {
    FixedCase read;
    int decimals;
  };
  // With two decimals "12E1" is 12 x 10^(1-2) = 1.2, while a written point makes the decimals
  // argument irrelevant.
  const Case cases[] = {
      {{"1234", 1234.0}, 0},
      {{"1234", 12.34}, 2},
      {{"12.34", 12.34}, 0},
      {{"12E1", 1.2}, 2},
  };
  for (const Case& c : cases) expectReadsExactly(c.read, c.decimals);
}

}  // namespace
}  // namespace zeph::formats
