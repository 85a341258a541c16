#include "convert/target_writer.h"

namespace zeph::convert {

void writeTargetLine(FileConnection& target, const formats::TargetRecord& record) {
  const BusyHold hold(target);
  if (target.readOnly) reportFileFailure(diag::codes::kWriteToReadOnly, target);

  formats::formatTargetLine(record, target.line);
  if (const int error = platform::writeBytes(target.file, target.line.data(), target.line.size())) {
    reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
  }
  if (target.cutPending) {
    // Whatever an older target held beyond this first line goes now.
    if (const int error = platform::cutAtPosition(target.file)) {
      reportFileFailure(diag::codes::kWriteError, target, SystemError{error});
    }
    target.cutPending = false;
  }
}

}  // namespace zeph::convert
