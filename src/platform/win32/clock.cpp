#include "platform/clock.h"

#include <windows.h>

namespace zeph::platform {

Moment steadyNow() {
  // Milliseconds since the system started: coarse, but it never goes back,
  // and a wait bounded in whole seconds needs no finer.
  return std::chrono::milliseconds(GetTickCount64());
}

}  // namespace zeph::platform
