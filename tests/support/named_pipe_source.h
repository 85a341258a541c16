// A named pipe as the converter's source, fed by the test while the run
// waits for more: the moment a console event or a second run arrives is then
// known, with the first lines already in the target.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// What a test does while a run reads its source from the named pipe (for
// RunOptions::whileRunning): once the run has opened the pipe, writes
// `bytes` into it. With signals to send, it then waits until `target` holds
// `targetBytes` bytes, sends each signal in turn and waits for the run to
// end; a run that outlives them by the deadline is a failure, and is killed
// (a lost event would keep it waiting for more for ever). Then the pipe is
// closed: closed before the run has ended, it would bring the end of the
// source, and a normal end could come before the events'.
std::function<void(pid_t)> feedPipe(std::filesystem::path pipe, std::filesystem::path target, std::string bytes,
                                    std::size_t targetBytes, std::vector<int> signals,
                                    std::chrono::steady_clock::duration patience);

}  // namespace zeph::testing
