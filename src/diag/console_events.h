// What a console event does to a running conversion.
#pragma once

namespace zeph::diag {

// Event 0 (control-C), 1 (control-BREAK) or 2 (window-CLOSE): one line on
// standard error, every file released, then the end: control-C ends the
// process as one interrupted by it; the other two exit with the event
// number as status.
// Any other event is declined, and so is any event once the process has
// begun to end.
void handleConsoleEvent(int eventNumber);

}  // namespace zeph::diag
