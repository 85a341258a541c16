// What a console event does to a running conversion.
#pragma once

namespace zeph::diag {

// Event 0 (control-C), 1 (control-BREAK) or 2 (window-CLOSE): one line on
// standard error, every file released, the event number as exit status.
// Any other event is declined, and so is any event once the process has
// begun to end.
void handleConsoleEvent(int eventNumber);

}  // namespace zeph::diag
