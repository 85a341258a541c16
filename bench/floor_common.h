// What every run of the converter must ask of the system, whatever its code:
// open both files as it does (read and write, created when missing, never
// cut, locked against other writers) and read the source in blocks of the
// converter's own size. The floor programs do this and nothing else, so the
// converter's time over theirs is the cost of its own work.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "formats/line_buffer.h"
#include "formats/target_line.h"

namespace zeph::bench {

inline constexpr std::size_t kBlockBytes = formats::LineBuffer::kCapacity;
// A target line as the converter writes it: its columns, then CR LF.
inline constexpr std::size_t kTargetLineBytes = formats::kTargetLineBytes;
inline constexpr std::size_t kTargetColumns = formats::kTargetColumns;

[[noreturn]] inline void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

inline int openLikeTheConverter(const char* name) {
  const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail(name);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) fail("lock");
  return fd;
}

// The next block, or 0 at the end of the file.
inline std::size_t readBlock(int fd, char* block) {
  const ssize_t count = read(fd, block, kBlockBytes);
  if (count < 0) fail("read");
  return static_cast<std::size_t>(count);
}

}  // namespace zeph::bench
