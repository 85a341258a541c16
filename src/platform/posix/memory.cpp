/*
 * Serves each block as its own zero-filled anonymous mapping.
 */
#include "platform/memory.h"

#include <sys/mman.h>

namespace zeph::platform {

void* takeMemory(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

// Needs the size originally taken: munmap leaves pages beyond `bytes` mapped.
void giveBackMemory(void* block, std::size_t bytes) { munmap(block, bytes); }

}  // namespace zeph::platform
