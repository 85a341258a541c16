/*
 * Builds the location line in a fixed buffer and sends it to standard error. showSourceLocation
 * lends its stack array to formatSourceLocation, which appends the pieces in order through a
 * LineWriter. The writer's running length comes back as the number of bytes to write, since no
 * terminating zero is stored.
 */
#include "diag/source_location.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "diag/settings.h"
#include "platform/standard_error.h"

namespace zeph::diag {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kFirstShown = 0x20;
constexpr char kLastShown = 0x7E;

// Appends within the room it was given and counts what it dropped.
class LineWriter {
 public:
  explicit LineWriter(std::span<char> into) : into_(into) {}

  void add(std::string_view text) {
    // length_ counts stored bytes only and never passes the size, so the subtraction cannot wrap;
    // once the room is full, later pieces add nothing.
    const std::size_t taken = std::min(text.size(), into_.size() - length_);
    std::memcpy(into_.data() + length_, text.data(), taken);
    length_ += taken;
  }
  void add(std::uint64_t number) {
    // The largest 64-bit number has 20 digits, so the conversion always fits.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    add({digits, static_cast<std::size_t>(result.ptr - digits)});
  }
  void addShown(char byte) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (byte >= kFirstShown && byte <= kLastShown) {
      add({&byte, 1});
      return;
    }
    // Unsigned before the shift, so both hex indexes stay within 0 to 15: byte 0xE9 gives 14 and
    // 9, shown as \xE9.
    const auto value = static_cast<unsigned char>(byte);
    const char escaped[] = {'\\', 'x', kHexDigits[value >> 4], kHexDigits[value & 0xF]};
    add({escaped, sizeof escaped});
  }
  std::size_t length() const { return length_; }

 private:
  std::span<char> into_;
  std::size_t length_ = 0;
};

}  // namespace

bool locationRequested() { return settingIsTrue("ZEPH2MORVA_LOCATE"); }

std::size_t formatSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                                 std::string_view text, std::span<char> into) {
  LineWriter line(into);
  line.add("forrtl: source line ");
  line.add(lineNumber);
  line.add(", columns ");
  line.add(std::uint64_t{firstColumn});
  line.add("-");
  line.add(std::uint64_t{lastColumn});
  line.add(": '");
  for (const char byte : text) line.addShown(byte);
  line.add("'\r\n");
  return line.length();
}

void showSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                        std::string_view text) {
  char line[256];
  const std::size_t length = formatSourceLocation(lineNumber, firstColumn, lastColumn, text, line);
  platform::writeStandardError({line, length});
}

}  // namespace zeph::diag
