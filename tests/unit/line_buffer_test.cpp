#include "formats/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert/file_connection.h"

namespace zeph::formats {
namespace {

constexpr std::size_t kCapacity = LineBuffer::kCapacity;
// As many bytes as the converter keeps of a line that fills its block.
constexpr std::size_t kKept = convert::kKeptLineBytes;

// The C library's allocator, whose blocks AddressSanitizer fences in: a
// byte read or written past the block is caught.
constexpr BufferMemory kLibraryMemory = {
    [](std::size_t bytes) { return std::malloc(bytes); },
    [](void* block, std::size_t) { std::free(block); },
};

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
  LineBuffer buffer(kKept, kCapacity, kLibraryMemory);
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
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, kCapacity}) {
    for (const Case& c : cases) {
      EXPECT_EQ(cutLines(c.bytes, block), c.lines) << "block " << block << ", bytes '" << c.bytes << "'";
    }
  }
}

// The line feed is found wherever it stands, with more bytes and feeds
// following it in the same block.
TEST(LineBuffer, FindsTheFirstFeedWhereverItStands) {
  for (std::size_t place = 0; place <= 200; ++place) {
    const std::string line(place, 'x');
    // A second line, whose feed is often close to the first's: only the
    // first feed may end the first line.
    const std::string next(place % 37, 'y');
    const std::string rest(150, 'z');
    EXPECT_EQ(cutLines(line + '\n' + next + '\n' + rest, kCapacity),
              (std::vector<std::string>{line, next, rest}))
        << "feed at " << place;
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

// Counts the blocks taken and given back, and their sizes.
struct MemoryLedger {
  static inline std::size_t taken = 0;
  static inline std::size_t given = 0;
  static inline std::size_t bytes = 0;
  static constexpr BufferMemory kMemory = {
      [](std::size_t size) {
        ++taken;
        bytes += size;
        return kLibraryMemory.take(size);
      },
      [](void* block, std::size_t size) {
        ++given;
        kLibraryMemory.giveBack(block, size);
      },
  };
};

TEST(LineBuffer, ManyShortLinesInOneBlockTakenOnce) {
  std::vector<std::string> expected;
  const std::string bytes = manyLines(60000, expected);
  ASSERT_GT(bytes.size(), 40 * kCapacity);
  // Odd block sizes leave a partial line behind at the end of nearly every
  // read, so the buffer is compacted over and over.
  for (const std::size_t block : {std::size_t{1}, std::size_t{4093}, kCapacity - 1, kCapacity, 3 * kCapacity}) {
    MemoryLedger::taken = MemoryLedger::given = MemoryLedger::bytes = 0;
    {
      LineBuffer buffer(kKept, kCapacity, MemoryLedger::kMemory);
      FakeFile file(bytes, block);
      EXPECT_EQ(cutLines(buffer, file), expected) << "block " << block;
    }
    EXPECT_EQ(MemoryLedger::taken, 1u) << "block " << block;
    EXPECT_EQ(MemoryLedger::bytes, kCapacity) << "block " << block;
    EXPECT_EQ(MemoryLedger::given, 1u) << "block " << block;
  }
}

// A line of `length` bytes whose every byte tells its place, so that a kept
// part taken from anywhere but the line's start shows.
std::string numberedLine(std::size_t length, char last) {
  std::string line(length, ' ');
  for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>('!' + (i * 7 + i / 94) % 94);
  if (length > 0) line.back() = last;
  return line;
}

TEST(LineBuffer, KeepsOnlyTheStartOfALineThatFillsTheBlock) {
  // A small block, so that the lines around its size are quick to make; the
  // converter's own block is checked below.
  constexpr std::size_t kBlock = 256;
  struct Case {
    std::size_t length;  // of the line, without its line feed
    bool whole;          // delivered whole, else its kept bytes
  };
  const Case cases[] = {
      {kKept, true},       {kBlock - 2, true}, {kBlock - 1, true},  // with its line feed, it just fits
      {kBlock, false},     {kBlock + 1, false},                      // it fills the block
      {5 * kBlock, false}, {100 * kBlock + 3, false},
  };
  for (const std::size_t readSize : {std::size_t{1}, std::size_t{7}, kBlock - 1, kBlock, 4 * kBlock}) {
    for (const Case& c : cases) {
      for (const char last : {'x', '\r'}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", reads of " << readSize << ", last byte "
                                        << static_cast<int>(last));
        const std::string line = numberedLine(c.length, last);
        const std::string delivered = c.whole ? line : line.substr(0, kKept);
        // Lines before and after it are cut as ever, and one without a line
        // feed at the end of the file is kept the same way.
        const std::string bytes = "before\n" + line + "\nafter\n" + line;
        LineBuffer buffer(kKept, kBlock, kLibraryMemory);
        FakeFile file(bytes, readSize);
        const std::vector<std::string> expected = {"before", delivered, "after", delivered};
        EXPECT_EQ(cutLines(buffer, file), expected);
      }
    }
  }
}

TEST(LineBuffer, LongLinesInTheConvertersOwnBlock) {
  std::vector<std::string> shortLines;
  const std::string many = manyLines(3000, shortLines);
  for (const std::size_t length : {kCapacity - 1, kCapacity, 3 * kCapacity + 17}) {
    SCOPED_TRACE(length);
    const std::string line = numberedLine(length, 'y');
    std::vector<std::string> expected = {length < kCapacity ? line : line.substr(0, kKept)};
    expected.insert(expected.end(), shortLines.begin(), shortLines.end());
    LineBuffer buffer(kKept, kCapacity, convert::kSystemMemory);
    FakeFile file(line + "\n" + many, 4093);
    EXPECT_EQ(cutLines(buffer, file), expected);
  }
}

// Lines of one length around a source line's (63 to 81 bytes), broken by
// one a byte shorter or longer, one with a feed inside that length, CR LF
// lines and lines after a long one that the block keeps only the start of.
// The cut must be the plain split's, whatever the reads' sizes.
TEST(LineBuffer, RunsOfOneLengthAndTheirNeighbours) {
  const auto plainSplit = [](const std::string& bytes, std::size_t kept) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t feed = bytes.find('\n', at);
      if (feed == std::string::npos) feed = bytes.size();
      std::string line = bytes.substr(at, feed - at);
      // A line that fills the block of 256 below is kept only in its start.
      if (line.size() >= 256) line.resize(kept);
      lines.push_back(std::move(line));
      at = feed + 1;
    }
    return lines;
  };
  for (const std::size_t length : {std::size_t{63}, std::size_t{64}, std::size_t{66}, std::size_t{67},
                                   std::size_t{79}, std::size_t{80}, std::size_t{81}}) {
    const std::string same = numberedLine(length, 'x');
    std::string feedInside = same;
    feedInside[length / 2] = '\n';
    std::string feedFirst = same;
    feedFirst[0] = '\n';
    std::string feedLast = same;
    feedLast[length - 1] = '\n';
    const std::string bytes = same + '\n' + same + '\n' + same.substr(1) + '\n' + same + '\n' + same + "y\n" +
                              same + '\n' + feedInside + '\n' + same + '\n' + feedFirst + '\n' + same + '\n' +
                              feedLast + '\n' + same + '\r' + '\n' + same + '\r' + '\n' + same + '\n' +
                              numberedLine(300, 'z') + '\n' + same.substr(0, kKept < length ? kKept : length) +
                              '\n' + same + '\n' + same;
    const std::vector<std::string> expected = plainSplit(bytes, kKept);
    for (const std::size_t readSize : {std::size_t{1}, std::size_t{5}, length, length + 1, std::size_t{4096}}) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", reads of " << readSize);
      LineBuffer buffer(kKept, 256, kLibraryMemory);
      FakeFile file(bytes, readSize);
      EXPECT_EQ(cutLines(buffer, file), expected);
    }
  }
}

}  // namespace
}  // namespace zeph::formats
