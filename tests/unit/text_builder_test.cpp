/*
 * Checks that TextBuilder stays inside the characters it is given and formats numbers and columns
 * as expected. Two tests lay the room between guard bytes, fill it through the builder, then
 * compare the first length() bytes and both guards. The measuring test supplies no storage and
 * looks at the length alone.
 */
#include "diag/text_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zeph::diag {
namespace {

// Storage of `room` bytes with guard bytes on either side, so that a byte
// written outside the room shows.
struct GuardedStorage {
  explicit GuardedStorage(std::size_t room) : bytes(room + 2 * kGuard, '#') {}
  // The span points into bytes, so it holds only while this object lives and bytes keeps its size.
  std::span<char> room() { return {bytes.data() + kGuard, bytes.size() - 2 * kGuard}; }
  std::string kept(const TextBuilder& text) { return {bytes.data() + kGuard, text.length()}; }
  bool guardsUntouched() const {
    return bytes.substr(0, kGuard) == std::string(kGuard, '#') &&
           bytes.substr(bytes.size() - kGuard) == std::string(kGuard, '#');
  }

  static constexpr std::size_t kGuard = 8;
  std::string bytes;
};

TEST(TextBuilder, KeepsWholePiecesUpToTheFirstThatDoesNotFit) {
  struct Case {
    std::size_t room;
    std::string kept;
  };
  // The pieces "abc", "defg", "h": a piece that fills the room exactly is
  // kept; after one that does not fit, not even a shorter one is.
  const Case cases[] = {{0, ""}, {2, ""}, {3, "abc"}, {6, "abc"}, {7, "abcdefg"}, {8, "abcdefgh"}, {9, "abcdefgh"}};
  for (const Case& c : cases) {
    GuardedStorage storage(c.room);
    TextBuilder text(storage.room());
    text.add("abc");
    text.add("defg");
    // With room 6, "abc" leaves 3 bytes and "defg" needs 4; "h" would still fit but must be
    // refused, so length() stays 3.
    text.add("h");
    EXPECT_EQ(storage.kept(text), c.kept) << "room " << c.room;
    EXPECT_TRUE(storage.guardsUntouched()) << "room " << c.room;
  }
}

TEST(TextBuilder, MeasuringCountsEveryPiece) {
  TextBuilder measured = TextBuilder::measuring();
  measured.add(std::string(100000, 'x'));
  measured.addDecimal(-12);
  measured.addPadded("ab", 5);
  // 100000, plus 3 for "-12", plus 5 for the padded column.
  EXPECT_EQ(measured.length(), 100008u);
}

TEST(TextBuilder, NumbersAndColumns) {
  struct Case {
    void (*add)(TextBuilder&);
    std::string text;
  };
  // The hex width is a minimum: 0xABC at 2 keeps its three digits. The padded width is exact:
  // "abc" is cut to 2, or gains 37 spaces to reach 40.
  const Case cases[] = {
      {[](TextBuilder& t) { t.addDecimal(std::numeric_limits<std::int32_t>::min()); }, "-2147483648"},
      {[](TextBuilder& t) { t.addDecimal(std::numeric_limits<std::uint64_t>::max()); }, "18446744073709551615"},
      {[](TextBuilder& t) { t.addDecimal(0); }, "0"},
      {[](TextBuilder& t) { t.addHex(0, 2); }, "00"},
      {[](TextBuilder& t) { t.addHex(0xABC, 2); }, "ABC"},
      {[](TextBuilder& t) { t.addHex(std::numeric_limits<std::uint64_t>::max(), 8); }, "FFFFFFFFFFFFFFFF"},
      {[](TextBuilder& t) { t.addHex(0x1, 20); }, "00000000000000000001"},
      {[](TextBuilder& t) { t.addPadded("", 0); }, ""},
      {[](TextBuilder& t) { t.addPadded("abc", 2); }, "ab"},
      {[](TextBuilder& t) { t.addPadded("abc", 40); }, "abc" + std::string(37, ' ')},
  };
  for (const Case& c : cases) {
    // The longest expected text takes 40 bytes, so no case runs out of room.
    GuardedStorage storage(64);
    TextBuilder text(storage.room());
    c.add(text);
    EXPECT_EQ(storage.kept(text), c.text);
    EXPECT_TRUE(storage.guardsUntouched()) << c.text;
  }
}

}  // namespace
}  // namespace zeph::diag
