#include "diag/termination.h"

#include <atomic>

#include "platform/process.h"

namespace zeph::diag {
namespace {

std::atomic<void (*)()> fileCloser{nullptr};
std::atomic<bool> endingClaimed{false};
thread_local bool thisThreadEnds = false;

void closeFiles() {
  if (void (*const closeAllFiles)() = fileCloser.load()) closeAllFiles();
}

}  // namespace

void setFileCloser(void (*closeAllFiles)()) { fileCloser.store(closeAllFiles); }

bool claimEnding() {
  if (thisThreadEnds) return true;
  thisThreadEnds = !endingClaimed.exchange(true);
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
