#include "platform/clock.h"

#include <cerrno>
#include <time.h>

namespace zeph::platform {

Moment steadyNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void sleepBriefly(std::chrono::microseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  timespec left{static_cast<time_t>(seconds.count()),
                static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
  // A stop and continue of the process breaks the sleep off; the rest is slept.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace zeph::platform
