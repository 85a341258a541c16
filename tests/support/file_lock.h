// Whether another open file description holds a lock on a file, asked as a
// run of the converter would meet it.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zeph::testing {

// Whether some other open file description holds a write lock on the file.
inline bool writeLocked(const std::filesystem::path& file) {
  const int probe = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) return false;
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  const bool locked = fcntl(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
  close(probe);
  return locked;
}

}  // namespace zeph::testing
