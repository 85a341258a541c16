// A turn at the devices that every test shares. A run opens and locks its
// files, a device linked as its source or target too, so two runs on one
// device at once, from tests that ctest runs side by side, would meet as two
// runs on one file do: the second would stop with 30 before it met the
// failure its test is about. A test holds its turn while a run has such a
// link; every test process on the machine waits for it, whichever build it
// belongs to.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace zeph::testing {

class SharedDeviceTurn {
 public:
  SharedDeviceTurn() {
    const std::filesystem::path lock = std::filesystem::temp_directory_path() / "zeph2morva-tests-shared-devices.lock";
    fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Without the lock file the test runs unguarded, as it would alone.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~SharedDeviceTurn() {
    if (fd_ >= 0) close(fd_);
  }
  SharedDeviceTurn(const SharedDeviceTurn&) = delete;
  SharedDeviceTurn& operator=(const SharedDeviceTurn&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace zeph::testing
