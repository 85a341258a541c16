// Reading a source line whole, in one pass over its bytes, when it has the
// shape a line list's program writes: every Integer field a blank or a digit
// and then a digit, the Fixed field blanks, an optional sign, then digits
// and at most one point, right to its last column. Every byte of every field
// is checked as the field readers check it; a line of any other shape (a
// comma, a short line, an exponent, a word, a blank elsewhere) is left to
// the field readers, which stay the rule. Values are taken one by one, only
// those the run asks for.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "formats/everyday_readers.h"
#include "formats/field_readers.h"
#include "formats/records.h"
#include "formats/source_line.h"

// The classes of a line's bytes are found sixteen at a time where the
// processor compares sixteen bytes at once: SSE2, which every x86-64 has,
// the Windows program's included. On every other processor (aarch64, s390x
// among them) a byte-by-byte twin gives the same classes; the fuzz target
// holds the two to each other where both can run.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeph::formats {
namespace everyday_line {

using SourceFields = decltype(kSourceFields);
template <std::size_t I>
constexpr const auto& kBound = std::get<I>(kSourceFields);

// The line's bytes are classed in two runs: the first 32 bytes, which hold
// every Integer and Char field, and the 16 bytes that end at the last
// column, which hold the Fixed field.
inline constexpr std::size_t kFrontBytes = 32;
inline constexpr std::size_t kBackBytes = 16;
inline constexpr std::size_t kBackStart = kSourceColumns - kBackBytes;

// Where each kind of byte must stand, as bits of the byte places: bit i of
// a front mask is byte i of the line, bit i of a back mask byte kBackStart + i.
struct Columns {
  std::uint32_t digitsOnly = 0;     // the last column of each Integer field
  std::uint32_t digitsOrBlank = 0;  // the column before it, in a field of two
  std::uint16_t fixed = 0;          // the Fixed field's columns
};

constexpr Columns columnsOfTheLayout() {
  Columns columns;
  everyField<SourceFields>([&](auto index) {
    constexpr auto& bound = kBound<decltype(index)::value>;
    constexpr std::size_t kStart = bound.start();
    constexpr std::size_t kWidth = bound.format.width;
    if constexpr (bound.format.kind == FieldSpec::Kind::Integer) {
      columns.digitsOnly |= std::uint32_t{1} << (kStart + kWidth - 1);
      if (kWidth == 2) columns.digitsOrBlank |= std::uint32_t{1} << kStart;
    } else if constexpr (bound.format.kind == FieldSpec::Kind::Fixed) {
      for (std::size_t column = kStart; column < kStart + kWidth; ++column) {
        columns.fixed = static_cast<std::uint16_t>(columns.fixed | 1u << (column - kBackStart));
      }
    }  // a Char field takes any byte
    return true;
  });
  return columns;
}
inline constexpr Columns kColumns = columnsOfTheLayout();

// The layout this reading is made for: Integer fields of one or two columns
// and Char fields in the first 32 bytes, one Fixed field in the last 16.
constexpr bool layoutFits() {
  int fixedFields = 0;
  const bool fits = everyField<SourceFields>([&](auto index) {
    constexpr auto& bound = kBound<decltype(index)::value>;
    if (bound.format.kind == FieldSpec::Kind::Fixed) {
      ++fixedFields;
      return bound.start() >= kBackStart && bound.end() == kSourceColumns;
    }
    return bound.end() <= kFrontBytes && (bound.format.kind == FieldSpec::Kind::Char || bound.format.width <= 2);
  });
  return fits && fixedFields == 1;
}
static_assert(layoutFits());

// The bytes of each class among the ones that matter. A plus sign is no
// sign here: no program writes one, and a line with one goes to the readers.
struct ByteClasses {
  // Of the first 32 bytes, those that read as a digit of an Integer field:
  // a digit, or a blank in a column that takes one for a zero.
  std::uint32_t frontRead = 0;
  std::uint16_t backDigits = 0;
  std::uint16_t backBlanks = 0;
  std::uint16_t backPoints = 0;
  std::uint16_t backMinus = 0;
  std::uint16_t backZeros = 0;  // the digit 0, also counted among the digits
  friend bool operator==(const ByteClasses&, const ByteClasses&) = default;
};

// The twin for every processor: each byte looked at in turn.
inline ByteClasses classifyEachByte(const char* line) {
  const auto isDigit = [](char byte) { return static_cast<unsigned char>(byte) - unsigned{'0'} < 10; };
  ByteClasses classes;
  for (std::size_t i = 0; i < kFrontBytes; ++i) {
    const bool blankTakesZero = line[i] == ' ' && (kColumns.digitsOrBlank >> i & 1) != 0;
    classes.frontRead |= std::uint32_t{isDigit(line[i]) || blankTakesZero} << i;
  }
  const auto addTo = [](std::uint16_t& mask, bool member, std::size_t i) {
    mask = static_cast<std::uint16_t>(mask | unsigned{member} << i);
  };
  for (std::size_t i = 0; i < kBackBytes; ++i) {
    const char byte = line[kBackStart + i];
    addTo(classes.backDigits, isDigit(byte), i);
    addTo(classes.backBlanks, byte == ' ', i);
    addTo(classes.backPoints, byte == '.', i);
    addTo(classes.backMinus, byte == '-', i);
    addTo(classes.backZeros, byte == '0', i);
  }
  return classes;
}

#if defined(__SSE2__)
// Sixteen bytes compared at once: three loads cover every byte that matters.
inline ByteClasses classifySixteenAtOnce(const char* line) {
  const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at)); };
  const auto mask = [](__m128i matches) { return static_cast<std::uint32_t>(_mm_movemask_epi8(matches)); };
  const auto equal = [](__m128i bytes, char byte) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte)); };
  // A digit's distance from '0' is at most 9, any other byte's (wrapping)
  // more: the distance is then its own minimum with 9.
  const auto digits = [](__m128i bytes) {
    const __m128i distance = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(9)), distance);
  };
  // A blank where a blank reads as zero becomes '0' (0x20 | 0x10).
  alignas(16) static constexpr std::array<char, kFrontBytes> kZeroBits = [] {
    std::array<char, kFrontBytes> bits{};
    for (std::size_t i = 0; i < kFrontBytes; ++i) bits[i] = (kColumns.digitsOrBlank >> i & 1) != 0 ? '0' ^ ' ' : 0;
    return bits;
  }();
  const auto blanksAsZeros = [&](std::size_t at) {
    const __m128i bytes = load(at);
    const __m128i where = _mm_load_si128(reinterpret_cast<const __m128i*>(kZeroBits.data() + at));
    return _mm_or_si128(bytes, _mm_and_si128(equal(bytes, ' '), where));
  };
  const __m128i first = blanksAsZeros(0);
  const __m128i second = blanksAsZeros(kBackBytes);
  const __m128i back = load(kBackStart);
  ByteClasses classes;
  classes.frontRead = mask(digits(first)) | mask(digits(second)) << 16;
  classes.backDigits = static_cast<std::uint16_t>(mask(digits(back)));
  classes.backBlanks = static_cast<std::uint16_t>(mask(equal(back, ' ')));
  classes.backPoints = static_cast<std::uint16_t>(mask(equal(back, '.')));
  classes.backMinus = static_cast<std::uint16_t>(mask(equal(back, '-')));
  classes.backZeros = static_cast<std::uint16_t>(mask(equal(back, '0')));
  return classes;
}
#endif

// The classes of the bytes of a line of at least kSourceColumns bytes.
inline ByteClasses classify(const char* line) {
#if defined(__SSE2__)
  return classifySixteenAtOnce(line);
#else
  return classifyEachByte(line);
#endif
}

// The Fixed field's bytes, its first column as bit 0.
inline constexpr unsigned kFirstFixed = std::countr_zero(kColumns.fixed);
inline constexpr unsigned kFixedBits = kColumns.fixed >> kFirstFixed;
inline unsigned fixedBits(std::uint16_t backMask) { return (backMask >> kFirstFixed) & kFixedBits; }

// Whether the classes are those of the everyday shape. Every field it takes
// reads, and reads as the quick readers read it.
inline bool everydayShape(const ByteClasses& classes) {
  constexpr std::uint32_t kIntegerColumns = kColumns.digitsOnly | kColumns.digitsOrBlank;
  const unsigned digits = fixedBits(classes.backDigits);
  const unsigned blanks = fixedBits(classes.backBlanks);
  const unsigned points = fixedBits(classes.backPoints);
  const unsigned minus = fixedBits(classes.backMinus);
  // Blanks only before the number, a sign only right after them, one point
  // at most, at least one digit, nothing else.
  const bool leadingBlanks = (blanks & (blanks + 1)) == 0;
  const bool signInFront = minus == 0 || minus == blanks + 1;
  const bool onePoint = (points & (points - 1)) == 0;
  return (classes.frontRead & kIntegerColumns) == kIntegerColumns && leadingBlanks && signInFront && onePoint &&
         digits != 0 && (digits | blanks | points | minus) == kFixedBits;
}

}  // namespace everyday_line

// A source line of the everyday shape, every field of it known to read.
class EverydayLine {
 public:
  // The line read whole, or nothing when any field of it is not of the
  // everyday shape (the line is then for the field readers).
  static std::optional<EverydayLine> of(std::string_view line) {
    const EverydayLine read = tryToRead(line);
    if (!read) return std::nullopt;
    return read;
  }

  // The same without the optional, for the loop over a source's lines: a
  // line that is not read whole gives an EverydayLine that is false. Kept
  // out of an optional, its members stay in registers.
  static EverydayLine tryToRead(std::string_view line) {
    if (line.size() < kSourceColumns) return EverydayLine();
    const everyday_line::ByteClasses classes = everyday_line::classify(line.data());
    if (!everyday_line::everydayShape(classes)) return EverydayLine();
    return EverydayLine(line.data(), classes);
  }

  // Whether the line is read whole.
  explicit operator bool() const { return columns_ != nullptr; }

  // The value of the field bound to the member, as readSourceFields gives it.
  template <auto kMember>
  auto value() const {
    return valueOf<indexOf<kMember>()>();
  }

  // Whether the value of the Fixed field bound to the member is exactly
  // kWhole, a whole number of one significant digit (-900, 5, 70000),
  // told from the field's text, without its value worked out. The text is
  // digits D with a point, given or implied, s places from their end, and
  // its value D / 10^s correctly rounded. A whole number's ulp is finer than
  // the finest step between two texts of the field, 10^-width, so the value
  // is kWhole only when D / 10^s is kWhole itself: the sign kWhole's, the
  // one digit that is not 0 standing as many places before the units place
  // as kWhole has zeros, every other digit 0.
  template <auto kMember, std::int64_t kWhole>
  bool valueIs() const {
    constexpr auto& bound = everyday_line::kBound<indexOf<kMember>()>;
    static_assert(bound.format.kind == FieldSpec::Kind::Fixed);
    constexpr OneSignificantDigit kDigit = oneSignificantDigit(kWhole < 0 ? -kWhole : kWhole);
    static_assert(kDigit.digit != 0, "a whole number of one significant digit");
    static_assert(kDigit.zeros < bound.format.width && bound.format.decimals <= bound.format.width);
    static_assert((kWhole < 0 ? -kWhole : kWhole) < (std::int64_t{1} << 52) / kWholePowersOfTen[bound.format.width],
                  "an ulp of the whole number finer than the field's finest step");
    if ((fixedMinus_ != 0) != (kWhole < 0)) return false;
    const unsigned points = fixedPoints_;
    // Just after the units digit: the point, or the first implied decimal.
    const unsigned unitsEnd =
        points != 0 ? static_cast<unsigned>(std::countr_zero(points)) : bound.format.width - bound.format.decimals;
    if (unitsEnd <= kDigit.zeros) return false;
    const unsigned at = unitsEnd - 1 - kDigit.zeros;
    // Of the everyday shape, each byte of the field is a blank, the sign, the
    // point or a digit.
    const unsigned notZero = everyday_line::kFixedBits & ~(fixedBlanks_ | fixedMinus_ | fixedPoints_ | fixedZeros_);
    return notZero == 1u << at && columns_[bound.start() + at] == '0' + kDigit.digit;
  }

  // Every member of the record but the one named (taken already, or not
  // needed), as readSourceFields sets it.
  template <auto kTakenMember>
  void readAllBut(SourceRecord& record) const {
    everyField<everyday_line::SourceFields>([&](auto index) {
      constexpr std::size_t kIndex = decltype(index)::value;
      if constexpr (kIndex != indexOf<kTakenMember>()) record.*everyday_line::kBound<kIndex>.member = valueOf<kIndex>();
      return true;
    });
  }

 private:
  EverydayLine() = default;

  // The classes of the Fixed field's bytes are kept as they are: a line its
  // label drops never asks for the field's value. Each in a word of its
  // own, which the compiler keeps in a register of its own.
  EverydayLine(const char* columns, const everyday_line::ByteClasses& classes)
      : columns_(columns),
        fixedBlanks_(everyday_line::fixedBits(classes.backBlanks)),
        fixedPoints_(everyday_line::fixedBits(classes.backPoints)),
        fixedMinus_(everyday_line::fixedBits(classes.backMinus)),
        fixedZeros_(everyday_line::fixedBits(classes.backZeros)) {}

  struct OneSignificantDigit {
    std::int64_t digit;  // 0 when the number has more than one, or none
    unsigned zeros;
  };
  static constexpr OneSignificantDigit oneSignificantDigit(std::int64_t whole) {
    unsigned zeros = 0;
    for (; whole != 0 && whole % 10 == 0; whole /= 10) ++zeros;
    return {whole < 10 ? whole : 0, zeros};
  }

  template <auto kMember, std::size_t I>
  static constexpr bool boundTo() {
    using Bound = std::remove_cvref_t<decltype(everyday_line::kBound<I>.member)>;
    if constexpr (std::is_same_v<Bound, decltype(kMember)>) {
      return everyday_line::kBound<I>.member == kMember;
    } else {
      return false;
    }
  }

  // The place in the source layout of the field bound to the member.
  template <auto kMember, std::size_t I = 0>
  static constexpr std::size_t indexOf() {
    if constexpr (boundTo<kMember, I>()) {
      return I;
    } else {
      return indexOf<kMember, I + 1>();
    }
  }

  template <std::size_t I>
  auto valueOf() const {
    constexpr auto& bound = everyday_line::kBound<I>;
    const char* text = columns_ + bound.start();
    if constexpr (bound.format.kind == FieldSpec::Kind::Char) {
      return text[0];
    } else if constexpr (bound.format.kind == FieldSpec::Kind::Integer) {
      const std::int32_t units = static_cast<unsigned char>(text[bound.format.width - 1]) - '0';
      if constexpr (bound.format.width == 1) {
        return units;
      } else {
        return everyday::kTensColumn[static_cast<unsigned char>(text[0])] + units;
      }
    } else {
      // At most fifteen digits are below 2^53, and every scale a point can
      // give is an exact power of ten: one correctly rounded division.
      static_assert(bound.format.width < everyday::kBytes && bound.format.decimals < kExactPowersOfTen.size());
      return fixedValue(bound.format.decimals);
    }
  }

  // The value of the Fixed field, worked out as the quick reader works it
  // out, its blanks, sign and point already known. The sixteen bytes that
  // end the line are one number in text order, the first byte the most
  // significant: the bytes before the digits cleared, the point taken out
  // (the digits before it moved one place on), each half is eight digits.
  double fixedValue(int decimals) const {
    using namespace everyday;
    using everyday_line::kFirstFixed;
    // Of the shape, the blanks come first and a sign right after them.
    const bool negative = fixedMinus_ != 0;
    const unsigned digitsFrom = kFirstFixed + static_cast<unsigned>(std::countr_one(fixedBlanks_)) + negative;
    const unsigned points = fixedPoints_;
    constexpr std::uint64_t kZeros = '0' * kEachByte;
    std::uint64_t first = loadTextOrder(columns_ + everyday_line::kBackStart) ^ kZeros;
    std::uint64_t second = loadTextOrder(columns_ + everyday_line::kBackStart + kWordBytes) ^ kZeros;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    first &= digitsFrom >= kWordBytes ? 0 : kAll << (8 * digitsFrom);
    second &= digitsFrom <= kWordBytes ? kAll : kAll << (8 * (digitsFrom - kWordBytes));
    int scale = decimals;
    if (points != 0) {
      const unsigned pointAt = kFirstFixed + static_cast<unsigned>(std::countr_zero(points));
      scale = static_cast<int>(kBytes - 1 - pointAt);
      if (pointAt >= kWordBytes) {
        const unsigned point = pointAt - kWordBytes;
        const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
        second = ((second & before) << 8) | (first >> 56) | (second & (~before << 8));
        first <<= 8;
      } else {
        const std::uint64_t before = (std::uint64_t{1} << (8 * pointAt)) - 1;
        first = ((first & before) << 8) | (first & (~before << 8));
      }
    }
    const std::uint64_t digits = eightDigits(first) * 100000000u + eightDigits(second);
    // A mantissa of zeros is +0.0, whatever its sign.
    if (digits == 0) return 0.0;
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[static_cast<std::size_t>(scale)];
    return negative ? -magnitude : magnitude;
  }

  const char* columns_ = nullptr;  // null for a line not read whole
  // Of the Fixed field's bytes, bit i for its byte i.
  unsigned fixedBlanks_ = 0;
  unsigned fixedPoints_ = 0;
  unsigned fixedMinus_ = 0;
  unsigned fixedZeros_ = 0;
};

}  // namespace zeph::formats
