#include "platform/clock.h"

#include <windows.h>

namespace zeph::platform {

Moment steadyNow() {
  // Milliseconds since the system started: coarse, but it never goes back,
  // and a wait bounded in whole seconds needs no finer.
  return std::chrono::milliseconds(GetTickCount64());
}

void sleepBriefly(std::chrono::microseconds duration) {
  // The system sleeps in whole milliseconds; a shorter sleep is one of them.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 1));
}

}  // namespace zeph::platform
