// How the run ends, whatever ends it: a console event, a failure or the end
// of the source. Every ending goes through here, once, on whichever thread
// begins it first, and closes the files the run holds before the process
// ends.
//
// Where an event is a signal (POSIX), its handler only records it, and the
// run ends at its next safe point: after a block read of the source, after
// a whole target line (the first with its truncation), and before the
// normal end. Every ending first holds the events back and then looks at
// the record: an event recorded by then is the ending, whatever else was
// about to end the run. Where the system takes an event on a thread of its
// own (Windows), that thread ends the process itself, once the target write
// in progress, if any, is over (`TargetWrite`), within the bound.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console_events.h"
#include "platform/files.h"

namespace zeph::diag {

// Sets the console events up: once, before the first file is opened. A
// system that refuses them leaves each event its default; the run goes on.
void startConsoleEvents();

// The files the run holds, in the order the ending closes them.
enum class HeldFile { Source, Target };

// A file the run holds from now on: closed by the ending, and only once.
void holdFile(HeldFile role, platform::FileHandle file, int unit, std::string_view name);

// Begins the ending. The events are held back; if one is recorded by now,
// the process ends here as that event ends it. Returns otherwise, the
// caller's ending standing (on Windows, a thread that finds another already
// ending the process stops here for good). Called again by the thread that
// ends, it returns at once.
void beginEnding();

// A safe point: ends the process as the event ends it, if one is recorded.
inline void endHereIfAnEventCame() {
  if (platform::recordedEvent() != platform::kNoEvent) beginEnding();
}

// The normal end after the last source line: files closed, status 0.
[[noreturn]] void endNormally();

// Closes the files and ends with the given status; the caller has begun the
// ending.
[[noreturn]] void closeFilesAndEnd(std::uint32_t status);

// For a target write or truncation left unfinished at the bound after an
// event (platform::kPassedOver): ends as the event, the target passed over,
// holding what the system took, and left for the system to close.
[[noreturn]] void passOverTheTarget();

// Held around each target write (the first line's with its truncation), so
// that a thread ending the process for an event waits for it, within the
// bound. Where that thread has begun, no new write starts: the calling
// thread stops here for good.
class TargetWrite {
 public:
  TargetWrite();
  ~TargetWrite();
  TargetWrite(const TargetWrite&) = delete;
  TargetWrite& operator=(const TargetWrite&) = delete;
};

// Closes every held file, source before target, once; later calls do nothing.
// A refusal ends the process with its diagnostic. Never inlined, in any
// build: the traceback of a refused close begins here.
[[gnu::noinline]] void closeAllFiles();

}  // namespace zeph::diag
