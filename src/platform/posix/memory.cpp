#include "platform/memory.h"

#include <sys/mman.h>

#include <cassert>
#include <unistd.h>

namespace zeph::platform {

void* takeMemory(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void* growMemory(void* block, std::size_t bytes, std::size_t newBytes) {
  assert(bytes % static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) == 0);
  // The pages held move with the block, uncopied.
  void* grown = mremap(block, bytes, newBytes, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(grown);
  // Both are requests the system may refuse (an older kernel, large pages
  // switched off); the pages then come one by one when first written, which
  // is slower and the same in every other way.
  madvise(start, newBytes, MADV_HUGEPAGE);
  madvise(start + bytes, newBytes - bytes, MADV_POPULATE_WRITE);
  return grown;
}

void giveBackMemory(void* block, std::size_t bytes) { munmap(block, bytes); }

}  // namespace zeph::platform
