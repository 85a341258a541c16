// How the process starts its arithmetic and how it ends.
#pragma once

#include <cstdint>

namespace zeph::platform {

// Clears the floating-point status flags and masks all five exceptions, so
// that no arithmetic of the conversion can stop the process.
void quietFloatingPoint();

// Ends the process at once with the given status; nothing is flushed, no
// destructor runs, so it is safe from any thread.
[[noreturn]] void endProcess(std::uint32_t status);

// Stops the calling thread for good; another thread is ending the process.
[[noreturn]] void parkThread();

}  // namespace zeph::platform
