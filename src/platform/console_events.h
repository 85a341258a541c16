// The console events a user can send a running conversion: interrupt
// (event 0), break (event 1) and the console going away (event 2).
#pragma once

namespace zeph::platform {

using ConsoleEventHandler = void (*)(int eventNumber);

// Delivers every later console event to `handler`, on a thread of its own,
// never interrupting the calling thread. An event the process was started
// with switched off (a signal inherited as ignored; on Windows, control-C
// turned off for the process group) stays off and never comes. Call once,
// before any file is opened and before any other thread starts. False when
// the system has no room for the thread.
bool startConsoleEvents(ConsoleEventHandler handler);

// Whether the thread that handles an event can, by itself, make every other
// thread's earlier stores visible to it and its own earlier stores visible
// to their later loads (orderOtherThreads): then the other threads may mark
// what they do with plain stores, and the order costs them nothing. Settled
// by startConsoleEvents before the first event can come, and never changes;
// false where the system has no such call.
bool eventsOrderOtherThreads();

// Every other thread of the process passes a full memory barrier before
// this returns. Does nothing unless eventsOrderOtherThreads().
void orderOtherThreads();

}  // namespace zeph::platform
