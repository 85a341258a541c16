// The block the source's lines are cut in: taken once, at the first read
// (from the system's pages on POSIX, from the C runtime's heap on Windows).
#pragma once

#include <cstddef>

namespace zeph::platform {

// A block of `bytes` bytes; nothing when no memory can be had.
void* takeMemory(std::size_t bytes);

void giveBackMemory(void* block, std::size_t bytes);

}  // namespace zeph::platform
