#include "convert/target_writer.h"

namespace zeph::convert {

void writeTargetLine(TargetFile& target) {
  const diag::BusyHold hold(target.busy);
  // Only the first line can meet a read-only target: a refused write ends
  // the run, so no later line comes this far.
  if (target.cutPending && target.readOnly) reportFileFailure(diag::codes::kWriteToReadOnly, target);
  if (const int error = platform::writeBytes(target.file, target.line.data(), target.line.size(), target.place)) {
    reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
  }
  if (target.cutPending) [[unlikely]] {
    // Whatever an older target held beyond this first line goes now.
    if (const int error = platform::cutAtPlace(target.file, target.place)) {
      reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
    }
    target.cutPending = false;
  }
}

}  // namespace zeph::convert
