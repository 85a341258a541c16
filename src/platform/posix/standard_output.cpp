#include "platform/standard_output.h"

#include <cerrno>
#include <unistd.h>

#include "platform/console_events.h"
#include "platform/posix/event_wait.h"

namespace zeph::platform {

int writeStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0) {
      // A write broken off by a console event is no refusal: the caller
      // looks at the event, which ends the process. A standard output that
      // is not blocking and has no room is waited for, as the files are.
      if (errno == EINTR) {
        if (recordedEvent() != kNoEvent) return EINTR;
        continue;
      }
      if (errno == EAGAIN) {
        if (waitUntilReady(STDOUT_FILENO, POLLOUT, AfterAnEvent::GiveUp) == Readiness::EventCame) return EINTR;
        continue;
      }
      return errno;
    }
    if (written == 0) return EIO;  // no progress: give up rather than spin
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace zeph::platform
