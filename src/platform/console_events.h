// The console events a user can send a running conversion: interrupt
// (event 0), break (event 1) and the console going away (event 2), and the
// hand-over between the run and a thread that the system starts for one.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace zeph::platform {

inline constexpr int kNoEvent = -1;

// How long the ending waits for a target write in progress (for the first
// line, the write and the cut after it), counted from the event; past it
// the target is passed over. One second is far beyond any write to a
// working local or network file, so the line is whole in the file, and
// short enough that control-C still ends the run at once for a person, even
// when the write never finishes (a target whose reader has stopped).
inline constexpr std::chrono::seconds kEndingWaitBound{1};

using ConsoleEventHandler = void (*)(int eventNumber);

// Sets the three events up, once, before any file is opened. An event the
// process was started with switched off (a signal inherited as ignored; on
// Windows, control-C turned off for the process group) stays off and never
// comes. Where the system delivers an event as a signal (POSIX), a handler
// only records the first one, and the run looks at the record at its safe
// points (`recordedEvent`); `handler` is not called there. Where the system
// runs its own thread for each event (Windows), that thread calls `handler`.
// False when the system refuses to set the events up; the run then goes on
// with the system's default for each.
bool startConsoleEvents(ConsoleEventHandler handler);

// The first event recorded so far, or kNoEvent; always kNoEvent where the
// system's own thread takes the events.
int recordedEvent();

// When the first event was recorded; meaningful once one is.
Moment eventRecordedAt();

// From here on no event reaches the calling thread: the three signals are
// blocked (POSIX). Called as the process begins to end, so that whatever is
// recorded by then decides the ending, and nothing later does. Nothing to do
// where the system's own thread takes the events.
void holdEventsBack();

// The hand-over for a system that takes events on a thread of its own
// (Windows): one lock, held by the run around each target write (the first
// line's write with its cut), taken by the ending thread within its bound
// before it closes the files. Where no other thread exists (POSIX), these
// do nothing and the lock is always free.
void lockTargetWrites();
void unlockTargetWrites();
// Takes the lock, waiting until `deadline` at most; false when it is still
// held then.
bool lockTargetWritesBy(Moment deadline);

// Stops the calling thread for good: another thread is ending the process
// (Windows only; where there is no other thread it is never called).
[[noreturn]] void waitForTheEnd();

}  // namespace zeph::platform
