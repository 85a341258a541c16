#include "platform/memory.h"

#include <cstdlib>

// The C runtime's heap.
namespace zeph::platform {

void* takeMemory(std::size_t bytes) { return std::malloc(bytes); }

void giveBackMemory(void* block, std::size_t) { std::free(block); }

}  // namespace zeph::platform
