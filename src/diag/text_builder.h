// The one way standard error's texts are put together: the message line, the
// system-error line, the traceback and the location line.
#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace zeph::diag {

// Adds text and numbers, piece by piece, and counts the length of what it
// keeps.
//
// Over storage it keeps each piece whole or not at all, and from the first
// piece that does not fit in what is left it keeps nothing more: a text cut
// short by its storage ends with a whole piece, never with part of one nor
// with a piece from further on. Measuring, it keeps nothing and counts every
// piece, which gives the size of storage that holds the whole text.
class TextBuilder {
 public:
  explicit TextBuilder(std::span<char> storage) : storage_(storage.data()), room_(storage.size()) {}

  static TextBuilder measuring() { return TextBuilder(Measuring{}); }

  void add(std::string_view text) {
    if (full_ || text.size() > room_ - length_) {
      full_ = true;
      return;
    }
    if (storage_ != nullptr && !text.empty()) std::memcpy(storage_ + length_, text.data(), text.size());
    length_ += text.size();
  }

  // In decimal, a minus sign before a negative number.
  template <std::integral Number>
    requires(!std::same_as<Number, bool> && !std::same_as<Number, char>)
  void addDecimal(Number number) {
    char digits[std::numeric_limits<Number>::digits10 + 2];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    add({digits, static_cast<std::size_t>(written.ptr - digits)});
  }

  // In upper-case hexadecimal, with zeros before it up to `fewestDigits`.
  void addHex(std::uint64_t number, std::size_t fewestDigits) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    char digits[16];
    std::size_t count = 0;
    do {
      digits[sizeof digits - ++count] = kHexDigits[number & 0xF];
      number >>= 4;
    } while (number != 0);
    for (std::size_t zeros = count; zeros < fewestDigits; ++zeros) add("0");
    add({digits + sizeof digits - count, count});
  }

  // In a column of `width`: cut to it, or followed by blanks up to it.
  void addPadded(std::string_view text, std::size_t width) {
    add({text.data(), std::min(text.size(), width)});
    for (std::size_t column = text.size(); column < width; ++column) add(" ");
  }

  std::size_t length() const { return length_; }

 private:
  struct Measuring {};
  explicit TextBuilder(Measuring) : storage_(nullptr), room_(std::numeric_limits<std::size_t>::max()) {}

  char* storage_;
  std::size_t room_;
  std::size_t length_ = 0;
  bool full_ = false;
};

}  // namespace zeph::diag
