// The console events a user can send a running conversion: interrupt
// (event 0), break (event 1) and the console going away (event 2).
#pragma once

namespace zeph::platform {

using ConsoleEventHandler = void (*)(int eventNumber);

// Delivers every later console event to `handler`, on a thread of its own,
// never interrupting the calling thread. Call once, before any file is
// opened and before any other thread starts. False when the system has no
// room for the thread.
bool startConsoleEvents(ConsoleEventHandler handler);

}  // namespace zeph::platform
