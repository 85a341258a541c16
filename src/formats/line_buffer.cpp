#include "formats/line_buffer.h"

#include <cstring>

namespace zeph::formats {

LineBuffer::~LineBuffer() {
  if (data_ != nullptr) memory_.giveBack(data_, capacity_);
}

std::optional<std::string_view> LineBuffer::takeLine() {
  if (scanned_ == end_) return std::nullopt;
  const void* feed = std::memchr(data_ + scanned_, '\n', end_ - scanned_);
  if (feed == nullptr) {
    // Remember how far we looked, so that a long line is searched only once.
    scanned_ = end_;
    return std::nullopt;
  }
  const auto feedAt = static_cast<std::size_t>(static_cast<const char*>(feed) - data_);
  const std::string_view line(data_ + begin_, feedAt - begin_);
  begin_ = scanned_ = feedAt + 1;
  return line;
}

std::string_view LineBuffer::takeRest() {
  const std::string_view rest(data_ + begin_, end_ - begin_);
  begin_ = scanned_ = end_;
  return rest;
}

LineBuffer::Room LineBuffer::makeRoom() {
  if (data_ == nullptr) {
    data_ = static_cast<char*>(memory_.take(kFirstCapacity));
    if (data_ == nullptr) return Room::NoMemoryAtFirst;
    capacity_ = kFirstCapacity;
    return Room::Ready;
  }
  if (begin_ > 0) {
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    void* grown = memory_.grow(data_, capacity_, capacity_ * 2);
    if (grown == nullptr) return Room::NoMemoryToGrow;
    data_ = static_cast<char*>(grown);
    capacity_ *= 2;
  }
  return Room::Ready;
}

}  // namespace zeph::formats
