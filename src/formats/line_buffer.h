// The bytes read from the source and not yet delivered, cut into lines at
// line feeds. One block of fixed size serves the whole file: it is compacted
// when it holds no whole line, and a line that fills it is kept only in its
// first bytes, the rest passed over up to its line feed, so that memory does
// not grow with a line's length.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace zeph::formats {

// Where a buffer's memory comes from: a block that can be taken and given back.
struct BufferMemory {
  void* (*take)(std::size_t bytes);
  void (*giveBack)(void* block, std::size_t bytes);
};

class LineBuffer {
 public:
  static constexpr std::size_t kCapacity = 64 * 1024;

  // A line is delivered whole when it fits the block of `capacity` bytes,
  // else as its first `keptBytes` bytes, which must be fewer.
  LineBuffer(std::size_t keptBytes, std::size_t capacity, const BufferMemory& memory);
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer();

  // The next line up to its line feed, without it: whole, or its kept bytes
  // for a line longer than the block.
  // Runs once for every line of the file, so it is defined here, where
  // every caller can have it in line.
  std::optional<std::string_view> takeLine() {
    // Nothing new to search (and, before the first read, no block at all).
    if (scanned_ == end_) return std::nullopt;
    const void* feed = std::memchr(data_ + scanned_, '\n', end_ - scanned_);
    if (feed == nullptr) {
      // Remember how far we looked, so that no byte is searched twice.
      scanned_ = end_;
      return std::nullopt;
    }
    const auto feedAt = static_cast<std::size_t>(static_cast<const char*>(feed) - data_);
    const std::string_view line = held(feedAt);
    begin_ = scanned_ = feedAt + 1;
    return line;
  }

  // Whatever is left, as the last line of a file that ends without a line
  // feed (kept as takeLine keeps it); empty when nothing is left.
  std::string_view takeRest();

  enum class Room { Ready, NoMemory };
  // Makes room behind the held bytes for the next block; takes the block
  // itself the first time. Call only when takeLine has found no line.
  Room makeRoom();
  std::span<char> freeSpace() { return {data_ + end_, capacity_ - end_}; }
  void commit(std::size_t count) { end_ += count; }

 private:
  // The current line, which ends at feedAt: whole, or its kept bytes.
  std::string_view held(std::size_t feedAt) {
    if (!passingOver_) return {data_ + begin_, feedAt - begin_};
    passingOver_ = false;
    return {data_ + begin_, keptBytes_};
  }

  BufferMemory memory_;
  std::size_t keptBytes_;
  std::size_t capacity_;
  char* data_ = nullptr;
  std::size_t begin_ = 0;    // first byte not yet delivered
  std::size_t scanned_ = 0;  // bytes before this hold no line feed of the current line
  std::size_t end_ = 0;      // one past the last byte held
  // The current line filled the block: its kept bytes stand at the block's
  // start, and what came after them until scanned_ has been let go.
  bool passingOver_ = false;
};

}  // namespace zeph::formats
