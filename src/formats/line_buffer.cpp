#include "formats/line_buffer.h"

#include <cassert>
#include <cstring>

namespace zeph::formats {

LineBuffer::LineBuffer(std::size_t keptBytes, std::size_t capacity, const BufferMemory& memory)
    : memory_(memory), keptBytes_(keptBytes), capacity_(capacity) {
  assert(keptBytes_ > 0 && keptBytes_ < capacity_);
}

LineBuffer::~LineBuffer() {
  if (data_ != nullptr) memory_.giveBack(data_, capacity_);
}

std::string_view LineBuffer::takeRest() {
  const std::string_view rest = held(end_);
  begin_ = scanned_ = end_;
  return rest;
}

LineBuffer::Room LineBuffer::makeRoom() {
  if (data_ == nullptr) {
    data_ = static_cast<char*>(memory_.take(capacity_));
    return data_ == nullptr ? Room::NoMemory : Room::Ready;
  }
  if (begin_ > 0) {
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    // One line fills the block and has no line feed yet: keep its first
    // bytes and let the searched rest go, however long the line runs on.
    assert(scanned_ == end_);
    passingOver_ = true;
    end_ = scanned_ = keptBytes_;
  }
  return Room::Ready;
}

}  // namespace zeph::formats
