// How a call on a file that would wait (a FIFO, a pipe, a terminal, all of
// them non-blocking here) waits without missing an event: the one place
// outside the handler that knows the event signals.
#pragma once

#include <csignal>
#include <poll.h>

namespace zeph::platform {

// The three event signals.
sigset_t eventSignals();

// What a wait found.
enum class Readiness {
  Ready,         // the system says the file is ready
  LookAgain,     // broken off by an event, or at the bound: try again
  EventCame,     // an event is recorded and the call is not to be finished
  PastTheBound,  // an event is recorded and its bound has passed
};

// What a wait does once an event is recorded.
enum class AfterAnEvent {
  GiveUp,     // a read: the run ends at once, since a read damages nothing
  WaitBound,  // a write or a cut: finished first, within the ending's bound
};

// Waits until the descriptor is ready for `events` (POLLIN, POLLOUT) or an
// event comes.
Readiness waitUntilReady(int fd, short events, AfterAnEvent afterAnEvent);

}  // namespace zeph::platform
