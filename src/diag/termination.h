// How the process ends: once, by one thread, with every file released.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace zeph::diag {

// How every open file is released before the process ends; installed by the
// run that owns the files. A write in progress on another thread is waited
// for until the moment given, and passed over after it.
using FileCloser = void (*)(platform::Moment writeWaitEnds);
void setFileCloser(FileCloser closeAllFiles);

// Makes the calling thread the one that ends the process. False when another
// thread already is; true again for the thread that holds the ending.
bool claimEnding();

// Makes the calling thread the one that ends the process, or, when another
// thread already is, stops the calling thread here for good: whatever it was
// about to report or release is the ending thread's to decide.
void claimEndingOrPark();

// Whether a thread other than the calling one has begun to end the process.
bool endingHeldElsewhere();

// The normal end after the last source line: files released, status 0.
[[noreturn]] void endNormally();

// Releases the files and ends with the given status. The caller holds the ending.
[[noreturn]] void closeFilesAndEnd(std::uint32_t status);

// Releases the files and ends as a process interrupted by control-C ends,
// which no parent can take for a finished run. The caller holds the ending.
[[noreturn]] void closeFilesAndEndInterrupted();

}  // namespace zeph::diag
