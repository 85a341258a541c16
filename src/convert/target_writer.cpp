#include "convert/target_writer.h"

namespace zeph::convert {

void writeTargetLine(TargetFile& target) {
  const diag::BusyHold hold(target.busy);
  if (target.cutPending) [[unlikely]] {
    // The first line, the one write a read-only target can meet: a refused
    // write ends the run, so no later line comes here.
    if (target.readOnly) reportFileFailure(diag::codes::kWriteToReadOnly, target);
    if (const int error = platform::writeBytes(target.file, target.line.data(), target.line.size(), target.place)) {
      reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
    }
    // Whatever an older target held beyond this first line goes now.
    if (const int error = platform::cutAtPlace(target.file, target.place)) {
      reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
    }
    target.cutPending = false;
    return;
  }
  if (const int error = platform::writeBytes(target.file, target.line.data(), target.line.size(), target.place)) {
    reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
  }
}

}  // namespace zeph::convert
