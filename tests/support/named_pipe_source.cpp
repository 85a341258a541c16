/*
 * Plays the writing side of a named pipe from the parent process while the converter reads it.
 * Both waits poll every few milliseconds against a deadline, and feedPipe passes the same one to
 * each of its steps.
 */
#include "support/named_pipe_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "support/run_converter.h"

namespace zeph::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

}  // namespace

// Without a reader the non-blocking open fails at once instead of hanging, so it is simply tried
// again. The deadline is checked after the attempt, so even a past deadline allows one try.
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

std::function<void(pid_t)> feedPipe(std::filesystem::path pipe, std::filesystem::path target, std::string bytes,
                                    std::size_t targetBytes, std::vector<int> signals,
                                    std::chrono::steady_clock::duration patience) {
  return [pipe = std::move(pipe), target = std::move(target), bytes = std::move(bytes), targetBytes,
          signals = std::move(signals), patience](pid_t child) {
    // Patience counts from the child's start, not from the call to feedPipe. runConverter checks
    // its own timeout only after this function returns, so this deadline is what bounds the waits
    // here.
    const Deadline deadline = std::chrono::steady_clock::now() + patience;
    const int writer = openPipeOnceRead(pipe, deadline);
    ASSERT_GE(writer, 0) << "the converter never opened its source";
    EXPECT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (!signals.empty()) {
      EXPECT_TRUE(waitUntilHolds(target, targetBytes, deadline)) << "the lines never arrived";
      for (const int signal : signals) kill(child, signal);
      // waitUntilEnded leaves the child uncollected, so its process id stays valid for the SIGKILL
      // below and for runConverter's waitpid.
      const bool ended = waitUntilEnded(child, deadline);
      EXPECT_TRUE(ended) << "the run outlived its events";
      if (!ended) kill(child, SIGKILL);
    }
    close(writer);
  };
}

}  // namespace zeph::testing
