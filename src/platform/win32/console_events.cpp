#include "platform/console_events.h"

#include <windows.h>

#include <atomic>

namespace zeph::platform {
namespace {

std::atomic<ConsoleEventHandler> eventHandler{nullptr};
std::atomic<bool> eventCame{false};
std::atomic<Moment::rep> firstEventAt{0};
// Held by the run around each target write; taken by the thread that ends
// the process for an event. A mutex of the system's, since only it can be
// waited for with a bound.
HANDLE targetWrites = nullptr;

// Runs on a thread that the system starts for each event. The three events
// the converter knows end the process inside the handler: the handler of a
// closing window may not simply return, or the system ends the process
// there and then. Log-off, shut-down and anything newer are declined, so
// the system's default takes place.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (!eventCame.exchange(true)) firstEventAt.store(steadyNow().count());
  if (const ConsoleEventHandler handler = eventHandler.load()) handler(static_cast<int>(event));
  // Only a second event, while the process is already ending, comes back.
  return TRUE;
}

}  // namespace

bool startConsoleEvents(ConsoleEventHandler handler) {
  eventHandler.store(handler);
  targetWrites = CreateMutexA(nullptr, FALSE, nullptr);
  if (targetWrites == nullptr) return false;
  // The system starts a thread for each event when it comes; all it needs
  // now is room in its list of handlers.
  return SetConsoleCtrlHandler(&onConsoleEvent, TRUE) != FALSE;
}

// The system's thread takes every event at once: nothing is left for the
// run to look at.
int recordedEvent() { return kNoEvent; }

Moment eventRecordedAt() { return Moment(firstEventAt.load()); }

void holdEventsBack() {}

void lockTargetWrites() {
  if (targetWrites != nullptr) WaitForSingleObject(targetWrites, INFINITE);
}

void unlockTargetWrites() {
  if (targetWrites != nullptr) ReleaseMutex(targetWrites);
}

bool lockTargetWritesBy(Moment deadline) {
  if (targetWrites == nullptr) return true;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steadyNow()).count();
  const DWORD wait = left > 0 ? static_cast<DWORD>(left) : 0;
  const DWORD outcome = WaitForSingleObject(targetWrites, wait);
  return outcome == WAIT_OBJECT_0 || outcome == WAIT_ABANDONED;
}

void waitForTheEnd() {
  for (;;) Sleep(INFINITE);
}

}  // namespace zeph::platform
