// The quick writing of the everyday field values, into fields that are
// blank. The general writers stay the rule; these are only a shorter way to
// the same bytes for the values they take, and they leave every other value
// to the general writers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/binary64.h"
#include "formats/decimal_digits.h"

namespace zeph::formats {

// The most decimals the quick writing takes: the scaled significand then
// stays below 2^53 x 10^9 < 2^83, and its rounded value below 2^83.
inline constexpr int kEverydayMostDecimals = 9;

// The everyday Integer value: 0 to 9999 in a field with a column for each
// of its digits, such as a quantum number or a four-digit code. Writes it
// and returns true; returns false, with the field untouched, for every other
// value. Below 100 it is the text of the field's last two columns, or of its
// one column, stored whatever the value: no test for zero or for one digit.
inline bool writeEverydayInteger(std::int32_t value, std::span<char> field) {
  const auto small = static_cast<std::uint32_t>(value);
  char* const end = field.data() + field.size();
  if (field.size() >= 2) {
    if (small < 100) [[likely]] {
      putSmallNumber(end - 2, small);
      return true;
    }
  } else if (field.size() == 1 && small < 10) [[likely]] {
    end[-1] = kSmallNumberTexts[2 * std::size_t{small} + 1];
    return true;
  }
  if (small < 10000 && digitsFit(small, field.size())) {  // 100 to 9999 here, in three columns or more
    const std::uint32_t high = small / 100;
    putPair(end - 2, small % 100);
    if (field.size() >= 4) {
      putSmallNumber(end - 4, high);  // a blank ahead of a three-digit value
    } else {
      end[-3] = static_cast<char>('0' + high);
    }
    return true;
  }
  return false;
}

// The digits one word holds as text.
inline constexpr std::size_t kWordDigits = 8;
// The widest field the composed writing below fills.
inline constexpr std::size_t kComposedColumns = 24;

// Writes the text of a fixed-point value, whole part and decimals each below
// 10^8, right-justified into a field of up to kComposedColumns columns that
// has room for it. The text is composed word by word at the end of a
// 32-byte scratch line, each word stored whole even where a later one
// overwrites part of it, and the field's columns are then copied in one go:
// blanks, the sign, the whole digits, the point, the decimals.
inline void composeFixed(std::uint64_t whole, std::uint64_t fraction, int decimals, bool negative,
                         std::span<char> field) {
  constexpr std::size_t kEnd = 32;
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  const auto places = static_cast<std::size_t>(decimals);
  char text[kEnd];
  storeTextOrder(kBlanks, text + kEnd - 3 * kWordDigits);
  storeTextOrder(kBlanks, text + kEnd - 2 * kWordDigits);
  // The decimals are the last `places` digits of the fraction's eight.
  storeTextOrder(eightDigitText(static_cast<std::uint32_t>(fraction)), text + kEnd - kWordDigits);
  // The whole part's eight digits end before the point; its leading zeros
  // become blanks ('0' less 0x10). They are the bytes below the first
  // nonzero digit (there is one, as whole >= 1): every bit below the lowest
  // one set takes in all of them, and of the first digit's byte only bits
  // below its 0x10.
  const std::uint64_t wholeDigits = eightDigitValues(static_cast<std::uint32_t>(whole));
  const std::uint64_t belowFirstDigit = (wholeDigits & (0 - wholeDigits)) - 1;
  char* const wholeAt = text + kEnd - 1 - places - kWordDigits;
  storeTextOrder((wholeDigits | kZeroDigits) ^ (belowFirstDigit & (kZeroDigits ^ kBlanks)), wholeAt);
  wholeAt[kWordDigits] = '.';
  if (negative) {
    const auto leadingZeros = static_cast<std::size_t>(std::countr_zero(wholeDigits)) / 8;
    (wholeAt + leadingZeros)[-1] = '-';
  }
  std::memcpy(field.data(), text + kEnd - field.size(), field.size());
}

// The last three columns before a number's eight lowest digits, for a
// leading part of 1 to 999: its digits right-justified, its leading zeros
// blank, and a fourth byte (a blank) that the eight digits' word overwrites,
// so each entry is one four-byte store.
inline constexpr std::array<char, 4000> kLeadingThreeTexts = [] {
  std::array<char, 4000> texts{};
  for (std::size_t i = 0; i < 1000; ++i) {
    texts[4 * i] = i >= 100 ? static_cast<char>('0' + i / 100) : ' ';
    texts[4 * i + 1] = i >= 10 ? static_cast<char>('0' + i / 10 % 10) : ' ';
    texts[4 * i + 2] = static_cast<char>('0' + i % 10);
    texts[4 * i + 3] = ' ';
  }
  return texts;
}();

// The fewest digits, and one more than the most, that composeEightPlusLead
// writes: the rounded value has 9 to 11 digits.
inline constexpr std::uint64_t kEightPlusLeadLowest = 100'000'000;
inline constexpr std::uint64_t kEightPlusLeadBound = 100'000'000'000;
// The columns it writes: three for the leading digits, eight and the point.
inline constexpr std::size_t kEightPlusLeadColumns = 12;

// Writes a positive fixed-point value of 9 to 11 digits, `units` in units of
// its last decimal (1 to 8 decimals), into the last 12 columns of a blank
// field: the frequency of a target line, whose whole part has four to six
// digits. The eight lowest digits are one word, the point let into it by
// masks; the one to three above them are one entry of kLeadingThreeTexts.
// Every digit of the word is shown, as the leading part is at least 1, so
// the only leading zeros to blank are the leading part's, and the table has
// them blank already: no digit is counted and nothing branches on the value.
inline void composeEightPlusLead(std::uint64_t units, int decimals, std::span<char> field) {
  const std::uint64_t lead = units / kWholePowersOfTen[kWordDigits];
  const std::uint64_t digits = eightDigitText(static_cast<std::uint32_t>(units - lead * kWholePowersOfTen[kWordDigits]));
  // The first `wholeDigits` of the eight stay, the point follows them, and
  // the rest move one byte on; the eighth digit, pushed out of the word, is
  // the field's last column.
  const auto wholeDigits = kWordDigits - static_cast<std::size_t>(decimals);
  const std::uint64_t kept = (std::uint64_t{1} << (8 * wholeDigits)) - 1;
  const std::uint64_t pointed =
      (digits & kept) | (std::uint64_t{'.'} << (8 * wholeDigits)) | ((digits & ~kept) << 8);
  char* const end = field.data() + field.size();
  std::memcpy(end - kEightPlusLeadColumns, &kLeadingThreeTexts[4 * lead], 4);
  storeTextOrder(pointed, end - 1 - kWordDigits);
  end[-1] = static_cast<char>(digits >> (8 * (kWordDigits - 1)));
}

// The everyday Fixed writing of a value whose rounded units are known, for
// every value that composeEightPlusLead does not take. Kept out of line: the
// frequency of nearly every line never comes here, and the line's own code
// then needs fewer registers. The same result as writeEverydayFixed.
[[gnu::noinline]] inline bool writeEverydayUnits(std::uint64_t units, int decimals, bool negative,
                                                 std::span<char> field) {
  const std::size_t width = field.size();
  const std::uint64_t unit = kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  const std::uint64_t whole = units / unit;
  // The whole digits fit beside the point, and a negative value's sign
  // before them: two tests against the field's own bounds rather than one
  // against a bound looked up for the sign.
  const std::size_t wholeColumns = width - static_cast<std::size_t>(decimals) - 1;
  if (whole == 0 || !digitsFit(whole, wholeColumns)) return false;
  if (negative && !digitsFit(whole, wholeColumns - 1)) return false;

  if (static_cast<std::size_t>(decimals) <= kWordDigits && whole < kWholePowersOfTen[kWordDigits] &&
      width <= kComposedColumns) {
    composeFixed(whole, units % unit, decimals, negative, field);
    return true;
  }
  char* at = field.data() + width;
  takeLowDigits(units % unit, decimals, at);
  *--at = '.';
  at = allDigits(whole, at);
  if (negative) at[-1] = '-';
  return true;
}

// The everyday Fixed value: a normal double with a whole part of at least
// one that fits its field beside the point and up to nine decimals, such as
// the 12345.67890 of a frequency; not NaN, the infinities, zero, values below
// one, whole numbers of 2^52 and more, values that do not fit, more decimals.
// Writes it and returns true; returns false, with the field untouched, for
// every other value.
inline bool writeEverydayFixed(double value, int decimals, std::span<char> field) {
  __extension__ typedef unsigned __int128 Wide;
  const std::size_t width = field.size();
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::size_t signColumns = bits >> binary64::kSignBitIndex;
  if (decimals < 0 || decimals > kEverydayMostDecimals ||
      width < static_cast<std::size_t>(decimals) + signColumns + 2) {  // a digit and the point at least
    return false;
  }
  // The value is significand x 2^-shift exactly. A shift of 1 to 64 is a
  // normal double that is not a whole number of 2^52 or more; the rest, the
  // subnormals, NaN and the infinities included, fall outside.
  const auto biasedExponent = static_cast<int>((bits >> binary64::kFractionBits) & binary64::kExponentMask);
  const int shift = binary64::kUnitExponentOffset - biasedExponent;
  if (shift < 1 || shift > 64) return false;
  const std::uint64_t significand = (bits & binary64::kFractionMask) | binary64::kHiddenBit;

  // |value| x 10^decimals rounded, exact halves away from zero: the whole
  // part of the exact product, plus one when the first bit dropped is set.
  // Kept with one bit more, that part is twice itself plus that bit; adding
  // one and halving gives both at once, with a single wide shift.
  const Wide scaled = Wide{significand} * kWholePowersOfTen[static_cast<std::size_t>(decimals)];
  const Wide rounded = ((scaled >> (shift - 1)) + 1) >> 1;
  if (rounded >> 64 != 0) return false;
  const auto units = static_cast<std::uint64_t>(rounded);
  if (signColumns == 0 && width >= kEightPlusLeadColumns && decimals >= 1 &&
      static_cast<std::size_t>(decimals) <= kWordDigits &&
      units - kEightPlusLeadLowest < kEightPlusLeadBound - kEightPlusLeadLowest) [[likely]] {
    // Its whole digits fit: at most 11 - decimals of them, in
    // width - decimals - 1 >= 11 - decimals columns.
    composeEightPlusLead(units, decimals, field);
    return true;
  }
  return writeEverydayUnits(units, decimals, signColumns != 0, field);
}

}  // namespace zeph::formats
