/*
 * Ends the process, running the installed file closer, if there is one, before the platform call.
 */
#include "diag/termination.h"

#include <atomic>

#include "diag/ending_claim.h"
#include "platform/process.h"

namespace zeph::diag {
namespace {

std::atomic<FileCloser> fileCloser{nullptr};

void closeFiles() {
  // Loaded once, so the pointer tested is the one called even if another is stored meanwhile.
  if (const FileCloser closeAllFiles = fileCloser.load()) closeAllFiles();
}

}  // namespace

void setFileCloser(FileCloser closeAllFiles) { fileCloser.store(closeAllFiles); }

void closeFilesAndEnd(std::uint32_t status) {
  closeFiles();
  platform::endProcess(status);
}

void closeFilesAndEndInterrupted() {
  closeFiles();
  platform::endAsInterrupted();
}

void endNormally() {
  // Claimed before any file is closed; closeFilesAndEnd does not claim it.
  claimEndingOrPark();
  closeFilesAndEnd(0);
}

}  // namespace zeph::diag
