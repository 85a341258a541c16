// A clock that only moves forward: what the ending's bound is counted on.
#pragma once

#include <chrono>

namespace zeph::platform {

// A reading of a clock that no change to the time of day moves, counted
// from a start of the system's choosing.
using Moment = std::chrono::nanoseconds;

Moment steadyNow();

}  // namespace zeph::platform
