#include "diag/termination.h"

#include <atomic>
#include <chrono>

#include "platform/process.h"

namespace zeph::diag {
namespace {

// How long the ending waits for a target write that another thread has in
// progress (for the first line, the write and the cut after it), counted
// from the moment the ending is claimed; past it the target is passed over.
// One second is far beyond any write to a working local or network file, so
// the line is whole in the file, and short enough that control-C still ends
// the run at once for a person, even when the write never returns (a target
// that is a pipe whose reader has stopped).
constexpr std::chrono::seconds kWriteInProgressWait{1};

std::atomic<FileCloser> fileCloser{nullptr};
std::atomic<bool> endingClaimed{false};
thread_local bool thisThreadEnds = false;
// Set and read only by the thread that holds the ending.
platform::Moment endingClaimedAt{};

void closeFiles() {
  if (const FileCloser closeAllFiles = fileCloser.load()) closeAllFiles(endingClaimedAt + kWriteInProgressWait);
}

}  // namespace

void setFileCloser(FileCloser closeAllFiles) { fileCloser.store(closeAllFiles); }

bool claimEnding() {
  if (thisThreadEnds) return true;
  thisThreadEnds = !endingClaimed.exchange(true);
  if (thisThreadEnds) endingClaimedAt = platform::steadyNow();
  return thisThreadEnds;
}

void claimEndingOrPark() {
  if (!claimEnding()) platform::parkThread();
}

bool endingHeldElsewhere() { return endingClaimed.load() && !thisThreadEnds; }

void closeFilesAndEnd(std::uint32_t status) {
  closeFiles();
  platform::endProcess(status);
}

void closeFilesAndEndInterrupted() {
  closeFiles();
  platform::endAsInterrupted();
}

void endNormally() {
  claimEndingOrPark();
  closeFilesAndEnd(0);
}

}  // namespace zeph::diag
