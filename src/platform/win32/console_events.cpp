#include "platform/console_events.h"

#include <windows.h>

#include <atomic>

namespace zeph::platform {
namespace {

std::atomic<ConsoleEventHandler> eventHandler{nullptr};

// Runs on a thread that the system starts for each event. The three events
// the converter knows end the process inside the handler; log-off, shut-down
// and anything newer are declined, so the system's default takes place.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (const ConsoleEventHandler handler = eventHandler.load()) handler(static_cast<int>(event));
  // Only a second event, while the process is already ending, comes back.
  return TRUE;
}

}  // namespace

bool startConsoleEvents(ConsoleEventHandler handler) {
  eventHandler.store(handler);
  // The system starts a thread for each event when it comes; all it needs
  // now is room in its list of handlers.
  return SetConsoleCtrlHandler(&onConsoleEvent, TRUE) != FALSE;
}

// The system's own process-wide barrier has been there since Windows Vista.
bool eventsOrderOtherThreads() { return true; }

void orderOtherThreads() { FlushProcessWriteBuffers(); }

}  // namespace zeph::platform
