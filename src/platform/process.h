// How the process starts (its standard streams, its arithmetic) and how it ends.
#pragma once

#include <cstdint>

namespace zeph::platform {

// Makes the surroundings the process was started in safe, before anything
// else happens: a standard stream that is missing is given a stand-in that
// swallows or refuses everything, so no file the run opens can take its
// place, and a write that the system refuses (standard error's reader gone,
// a file-size limit) comes back as a failed write instead of ending the
// process behind the run's back.
void guardStandardStreams();

// Clears the floating-point status flags and masks all five exceptions, so
// that no arithmetic of the conversion can stop the process.
void quietFloatingPoint();

// Ends the process at once with the given status; nothing is flushed, no
// destructor runs, so it is safe from any thread.
[[noreturn]] void endProcess(std::uint32_t status);

// Ends the process as a console program ended by control-C ends, so that
// whoever started it sees an interruption, never a success. The files must
// be released before.
[[noreturn]] void endAsInterrupted();

}  // namespace zeph::platform
