// Memory taken straight from the system: the block the source's lines are
// cut in.
#pragma once

#include <cstddef>

namespace zeph::platform {

// A block of `bytes` bytes, a whole number of pages; nothing when no memory
// can be had.
void* takeMemory(std::size_t bytes);

void giveBackMemory(void* block, std::size_t bytes);

}  // namespace zeph::platform
