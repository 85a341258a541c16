#include "support/named_pipe_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace zeph::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

}  // namespace

int openPipeOnceRead(const std::filesystem::path& pipe, Deadline deadline) {
  for (;;) {
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0 || std::chrono::steady_clock::now() >= deadline) return writer;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool waitUntilHolds(const std::filesystem::path& file, std::size_t bytes, Deadline deadline) {
  for (;;) {
    struct stat status {};
    if (stat(file.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) >= bytes) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace zeph::testing
