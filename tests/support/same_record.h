// Whether two source records, or two target records, hold the same values,
// and a record shown for a test's message. The frequency is compared bit for
// bit: its value alone would make -0.0 the same as 0.0, and a NaN differ
// from itself.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <ios>
#include <iomanip>
#include <limits>
#include <ostream>
#include <tuple>

#include "formats/records.h"

namespace zeph::testing {

// Every member, in order, the frequency as its bits. The bindings name every
// member: one added to a record does not build here until it is compared too.
inline auto membersOf(const formats::SourceRecord& record) {
  const auto& [firstJ, firstKa, firstKc, secondJ, secondKa, secondKc, spareDigit, symmetry, frequency] = record;
  return std::tuple(firstJ, firstKa, firstKc, secondJ, secondKa, secondKc, spareDigit, symmetry,
                    std::bit_cast<std::uint64_t>(frequency));
}

inline auto membersOf(const formats::TargetRecord& record) {
  const auto& [scaledFrequency, leadZero, firstJ, firstKa, firstSign, firstJPlusOne, midZero, secondJ, secondKa,
               secondSign, secondJPlusOne, fixedOne, fixedCode, blankTail] = record;
  return std::tuple(std::bit_cast<std::uint64_t>(scaledFrequency), leadZero, firstJ, firstKa, firstSign,
                    firstJPlusOne, midZero, secondJ, secondKa, secondSign, secondJPlusOne, fixedOne, fixedCode,
                    blankTail);
}

inline bool sameRecord(const formats::SourceRecord& x, const formats::SourceRecord& y) {
  return membersOf(x) == membersOf(y);
}

inline bool sameRecord(const formats::TargetRecord& x, const formats::TargetRecord& y) {
  return membersOf(x) == membersOf(y);
}

namespace record_printing {

inline void show(std::ostream& out, std::int32_t number) { out << number; }

inline void show(std::ostream& out, char byte) {
  if (byte >= 0x20 && byte <= 0x7E) {
    out << '\'' << byte << '\'';
  } else {
    out << "0x" << std::hex << std::setw(2) << std::setfill('0') << int{static_cast<unsigned char>(byte)}
        << std::dec << std::setfill(' ');
  }
}

// The frequency: its value and its bits, so that -0.0 and the NaNs tell
// themselves apart.
inline void show(std::ostream& out, std::uint64_t frequencyBits) {
  const std::streamsize precision = out.precision(std::numeric_limits<double>::max_digits10);
  out << std::bit_cast<double>(frequencyBits) << " (0x" << std::hex << std::setw(16) << std::setfill('0')
      << frequencyBits << std::dec << std::setfill(' ') << ')';
  out.precision(precision);
}

template <std::size_t kSize>
void show(std::ostream& out, const std::array<char, kSize>& bytes) {
  const char* separator = "{";
  for (const char byte : bytes) {
    out << separator;
    show(out, byte);
    separator = " ";
  }
  out << '}';
}

template <typename Members>
void showMembers(std::ostream& out, const Members& members) {
  const char* separator = "{";
  std::apply([&](const auto&... member) { ((out << separator, show(out, member), separator = ", "), ...); },
             members);
  out << '}';
}

}  // namespace record_printing
}  // namespace zeph::testing

// Found by argument-dependent lookup, so that a test's message and the test
// framework's own show a record's members.
namespace zeph::formats {

inline std::ostream& operator<<(std::ostream& out, const SourceRecord& record) {
  testing::record_printing::showMembers(out, testing::membersOf(record));
  return out;
}

inline std::ostream& operator<<(std::ostream& out, const TargetRecord& record) {
  testing::record_printing::showMembers(out, testing::membersOf(record));
  return out;
}

}  // namespace zeph::formats
