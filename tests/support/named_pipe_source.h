// A named pipe as the converter's source, fed by the test while the run
// waits for more: the moment a console event or a second run arrives is then
// known, with the first lines already in the target.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace zeph::testing {

using Deadline = std::chrono::steady_clock::time_point;

// The writing end of the named pipe, opened once the run has opened it for
// reading; -1 if the run has not done so by the deadline. A run blocked in
// its open of the pipe already counts as a reader, so a writer that does not
// wait can open it then.
int openPipeOnceRead(const std::filesystem::path& pipe, Deadline deadline);

// Waits until the file exists and holds at least `bytes` bytes; false if it
// does not by the deadline.
bool waitUntilHolds(const std::filesystem::path& file, std::size_t bytes, Deadline deadline);

}  // namespace zeph::testing
