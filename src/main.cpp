#include "convert/conversion_run.h"
#include "diag/condition_code.h"
#include "diag/console_events.h"
#include "diag/diagnostic.h"
#include "platform/console_events.h"
#include "platform/process.h"

int main() {
  // Before anything else: no file of the run may take a standard stream's
  // place, and no refused write may end the process unreported.
  zeph::platform::guardStandardStreams();
  if (!zeph::platform::startConsoleEvents(&zeph::diag::handleConsoleEvent)) {
    zeph::diag::issueDiagnostic(zeph::diag::codes::kNoMemory, 0, {});
  }
  zeph::platform::quietFloatingPoint();
  zeph::convert::runConversion();
}
