#include "diag/console_events.h"

#include <string_view>

#include "diag/diagnostic.h"
#include "diag/ending_claim.h"
#include "diag/termination.h"

namespace zeph::diag {
namespace {

constexpr std::string_view kEventNames[] = {"control-C", "control-BREAK", "window-CLOSE"};
constexpr int kControlC = 0;

}  // namespace

void handleConsoleEvent(int eventNumber) {
  if (eventNumber < 0 || eventNumber >= static_cast<int>(std::size(kEventNames))) return;
  // The first ending stands: a second event, or one during a failure or the
  // normal end, changes nothing.
  if (!claimEnding()) return;
  showNotice(codes::kConsoleEvent, 0, kEventNames[eventNumber]);
  // An interrupted run is no success: control-C ends the process as the
  // interruption it is, never with the status 0 of a finished run.
  if (eventNumber == kControlC) closeFilesAndEndInterrupted();
  closeFilesAndEnd(static_cast<std::uint32_t>(eventNumber));
}

}  // namespace zeph::diag
