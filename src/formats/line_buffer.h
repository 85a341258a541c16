// The bytes read from the source and not yet delivered, cut into lines at
// line feeds. One buffer serves the whole file: it is compacted when it
// holds no whole line and doubled only when one line fills it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

namespace zeph::formats {

// Where a buffer's memory comes from: blocks that can be taken, grown with
// their bytes kept, and given back.
struct BufferMemory {
  void* (*take)(std::size_t bytes);
  void* (*grow)(void* block, std::size_t bytes, std::size_t newBytes);
  void (*giveBack)(void* block, std::size_t bytes);
};

// The C library's allocator.
inline constexpr BufferMemory kLibraryMemory = {
    [](std::size_t bytes) { return std::malloc(bytes); },
    [](void* block, std::size_t, std::size_t newBytes) { return std::realloc(block, newBytes); },
    [](void* block, std::size_t) { std::free(block); },
};

class LineBuffer {
 public:
  static constexpr std::size_t kFirstCapacity = 64 * 1024;

  explicit LineBuffer(const BufferMemory& memory = kLibraryMemory) : memory_(memory) {}
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer();

  // The next line held in full, without its line feed.
  std::optional<std::string_view> takeLine();

  // Whatever is left, as the last line of a file that ends without a line
  // feed; empty when nothing is left.
  std::string_view takeRest();

  enum class Room { Ready, NoMemoryAtFirst, NoMemoryToGrow };
  // Makes room behind the held bytes for the next block.
  Room makeRoom();
  std::span<char> freeSpace() { return {data_ + end_, capacity_ - end_}; }
  void commit(std::size_t count) { end_ += count; }

  // The bytes the buffer can hold now; grows only for a line that fills it.
  std::size_t capacity() const { return capacity_; }

 private:
  BufferMemory memory_;
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;    // first byte not yet delivered
  std::size_t scanned_ = 0;  // bytes before this hold no line feed of the current line
  std::size_t end_ = 0;      // one past the last byte held
};

}  // namespace zeph::formats
