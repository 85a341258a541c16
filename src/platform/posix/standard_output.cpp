#include "platform/standard_output.h"

#include <cerrno>
#include <unistd.h>

namespace zeph::platform {

int writeStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    // No handler runs in this process, so EINTR never comes (see the policy
    // where the files are read and written).
    if (written < 0) return errno;
    if (written == 0) return EIO;  // no progress: give up rather than spin
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace zeph::platform
