// A clock that only moves forward, and a short sleep: what a bounded wait
// for another thread needs.
#pragma once

#include <chrono>

namespace zeph::platform {

// A reading of a clock that no change to the time of day moves, counted
// from a start of the system's choosing.
using Moment = std::chrono::nanoseconds;

Moment steadyNow();

// Lets the calling thread sleep about this long; longer where the system's
// ticks are coarser.
void sleepBriefly(std::chrono::microseconds duration);

}  // namespace zeph::platform
