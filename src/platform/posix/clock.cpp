#include "platform/clock.h"

#include <time.h>

namespace zeph::platform {

// Safe in a signal handler: clock_gettime is async-signal-safe.
Moment steadyNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace zeph::platform
