// Eight bytes of text as one 64-bit word, the first byte in the lowest 8
// bits, on any machine, for the rules that work on eight digits at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zeph::formats {

// The word with its bytes in text order: as it is on a little-endian
// machine, reversed on a big-endian one.
inline std::uint64_t inTextOrder(std::uint64_t word) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t reversed = 0;
    for (std::size_t i = 0; i < sizeof word; ++i) reversed |= ((word >> (8 * i)) & 0xFF) << (8 * (7 - i));
    word = reversed;
  }
  return word;
}

// Eight bytes from memory in text order; memcpy makes the load safe at any
// alignment.
inline std::uint64_t loadTextOrder(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return inTextOrder(word);
}

// Stores the eight bytes of a word in text order.
inline void storeTextOrder(std::uint64_t word, char* at) {
  word = inTextOrder(word);
  std::memcpy(at, &word, sizeof word);
}

}  // namespace zeph::formats
