#include "convert/target_writer.h"

#include "diag/ending.h"

namespace zeph::convert {

void writeTargetLine(TargetFile& target) {
  {
    const diag::TargetWrite write;
    // Only the first line can meet a read-only target: a refused write ends
    // the run, so no later line comes this far.
    if (target.truncatePending && target.readOnly) reportFileFailure(diag::codes::kWriteToReadOnly, target);
    if (const int error = platform::writeBytes(target.file, target.line.data(), target.line.size(), target.offset)) {
      if (error == platform::kPassedOver) diag::passOverTheTarget();
      reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
    }
    if (target.truncatePending) [[unlikely]] {
      // Whatever an older target held beyond this first line goes now.
      if (const int error = platform::truncateAt(target.file, target.offset)) {
        if (error == platform::kPassedOver) diag::passOverTheTarget();
        reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
      }
      target.truncatePending = false;
    }
  }
  // A safe point: the line is whole in the file, the first with its
  // truncation.
  diag::endHereIfAnEventCame();
}

}  // namespace zeph::convert
