#include "formats/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "convert/file_connection.h"

namespace zeph::formats {
namespace {

constexpr std::size_t kFirst = LineBuffer::kFirstCapacity;

// Stands in for the source file: hands out at most `block` bytes per read,
// however much room the buffer offers, so that lines straddle reads.
class FakeFile {
 public:
  FakeFile(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}

  std::size_t read(std::span<char> room) {
    const std::size_t count = std::min({block_, room.size(), bytes_.size() - at_});
    std::memcpy(room.data(), bytes_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t block_;
  std::size_t at_ = 0;
};

// Drives the buffer the way the source reader does: take whole lines while
// there are some, else make room and read the next block; at the end of the
// file what is left is the last line.
std::vector<std::string> cutLines(LineBuffer& buffer, FakeFile& file) {
  std::vector<std::string> lines;
  bool endOfFile = false;
  for (;;) {
    if (const auto line = buffer.takeLine()) {
      lines.emplace_back(*line);
      continue;
    }
    if (endOfFile) {
      const std::string_view rest = buffer.takeRest();
      if (!rest.empty()) lines.emplace_back(rest);
      return lines;
    }
    if (buffer.makeRoom() != LineBuffer::Room::Ready) throw std::bad_alloc();
    const std::size_t count = file.read(buffer.freeSpace());
    if (count == 0) endOfFile = true;
    buffer.commit(count);
  }
}

std::vector<std::string> cutLines(const std::string& bytes, std::size_t block) {
  LineBuffer buffer;
  FakeFile file(bytes, block);
  return cutLines(buffer, file);
}

TEST(LineBuffer, CutsAtLineFeedsWhateverTheBlockSize) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\n\n\n", {"", "", ""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"abc\ndef\n", {"abc", "def"}},
      {"abc\ndef", {"abc", "def"}},  // the last line needs no line feed
      {"a\n\nb\n\n", {"a", "", "b", ""}},
      // Carriage returns are the reader's business: here they are bytes like any other.
      {"a\r\nb\r\r\n\r\n\r", {"a\r", "b\r\r", "\r", "\r"}},
      {"\x1a\nafter\n", {"\x1a", "after"}},
      {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
  };
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, kFirst}) {
    for (const Case& c : cases) {
      EXPECT_EQ(cutLines(c.bytes, block), c.lines) << "block " << block << ", bytes '" << c.bytes << "'";
    }
  }
}

// Many short lines of varied lengths, and what they are cut into.
std::string manyLines(std::size_t count, std::vector<std::string>& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line(i % 97, static_cast<char>('a' + i % 26));
    line += std::to_string(i);
    bytes += line + '\n';
    lines.push_back(std::move(line));
  }
  return bytes;
}

TEST(LineBuffer, ManyShortLinesStayInTheFirstCapacity) {
  std::vector<std::string> expected;
  const std::string bytes = manyLines(60000, expected);
  ASSERT_GT(bytes.size(), 40 * kFirst);
  // Odd block sizes leave a partial line behind at the end of nearly every
  // read, so the buffer is compacted over and over.
  for (const std::size_t block : {std::size_t{1}, std::size_t{4093}, kFirst - 1, kFirst, 3 * kFirst}) {
    LineBuffer buffer;
    FakeFile file(bytes, block);
    EXPECT_EQ(cutLines(buffer, file), expected) << "block " << block;
    EXPECT_EQ(buffer.capacity(), kFirst) << "block " << block;
  }
}

TEST(LineBuffer, DoublesForALineThatFillsIt) {
  struct Case {
    std::size_t length;    // of the long line, without its line feed
    std::size_t capacity;  // afterwards
  };
  const Case cases[] = {
      {kFirst - 1, kFirst},      // the line and its line feed just fit
      {kFirst, 2 * kFirst},      // one byte more: one doubling
      {5 * kFirst, 8 * kFirst},  // doubled, not grown by blocks
      {1000000, 16 * kFirst},
  };
  // The C library's memory, and the system's pages the converter uses.
  const BufferMemory memories[] = {kLibraryMemory, convert::kSystemMemory};
  for (const BufferMemory& memory : memories) {
    for (const std::size_t block : {std::size_t{4093}, kFirst, 4 * kFirst}) {
      for (const Case& c : cases) {
        std::string longLine(c.length, 'x');
        for (std::size_t i = 0; i < c.length; i += 1009) longLine[i] = static_cast<char>('a' + i % 26);
        const std::string bytes = longLine + "\nshort\n" + longLine;
        LineBuffer buffer(memory);
        FakeFile file(bytes, block);
        const std::vector<std::string> lines = cutLines(buffer, file);
        ASSERT_EQ(lines.size(), 3u) << c.length;
        EXPECT_TRUE(lines[0] == longLine) << c.length;
        EXPECT_EQ(lines[1], "short");
        EXPECT_TRUE(lines[2] == longLine) << c.length;
        EXPECT_EQ(buffer.capacity(), c.capacity) << "length " << c.length << ", block " << block;
      }
    }
  }
}

TEST(LineBuffer, ShortLinesAfterALongOneStillCutCorrectly) {
  // The long line grows the buffer once; afterwards, compaction keeps
  // moving partial lines to the front of the larger buffer.
  std::vector<std::string> expected{std::string(3 * kFirst, 'L')};
  std::string bytes = expected[0] + '\n';
  std::vector<std::string> shortLines;
  bytes += manyLines(30000, shortLines);
  expected.insert(expected.end(), shortLines.begin(), shortLines.end());
  LineBuffer buffer;
  FakeFile file(bytes, 4093);
  EXPECT_EQ(cutLines(buffer, file), expected);
  EXPECT_EQ(buffer.capacity(), 4 * kFirst);
}

}  // namespace
}  // namespace zeph::formats
