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

bool endingBegun() { return endingClaimed.load(); }

void closeFilesAndEnd(std::uint32_t status) {
  closeFiles();
  platform::endProcess(status);
}

void closeFilesAndEndInterrupted() {
  closeFiles();
  platform::endAsInterrupted();
}

void endAfterSevere(ConditionCode code) {
  if (!claimEnding()) platform::parkThread();
  closeFilesAndEnd(code);
}

void endNormally() {
  if (!claimEnding()) platform::parkThread();
  closeFilesAndEnd(0);
}

}  // namespace zeph::diag
