// Memory for a buffer that may grow without bound: the source's line buffer,
// which holds a whole line however long it is.
#pragma once

#include <cstddef>

namespace zeph::platform {

// A block of `bytes` bytes, a whole number of pages; nothing when no memory
// can be had.
void* takeMemory(std::size_t bytes);

// The block enlarged to `newBytes` (a whole number of pages), its bytes kept,
// perhaps at a new place; nothing when no memory can be had, and the block
// is then as it was. The new part is made ready at once, in large pages
// where the system has them, rather than page by page as a read first
// writes into it: for a line of many megabytes that is most of the time the
// line costs.
void* growMemory(void* block, std::size_t bytes, std::size_t newBytes);

void giveBackMemory(void* block, std::size_t bytes);

}  // namespace zeph::platform
