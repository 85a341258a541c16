#include "platform/memory.h"

#include <cstdlib>

// The C runtime's heap: its reallocation keeps the bytes, and a large block
// comes straight from the system there.
namespace zeph::platform {

void* takeMemory(std::size_t bytes) { return std::malloc(bytes); }

void* growMemory(void* block, std::size_t, std::size_t newBytes) { return std::realloc(block, newBytes); }

void giveBackMemory(void* block, std::size_t) { std::free(block); }

}  // namespace zeph::platform
