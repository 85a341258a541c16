#include "platform/console_events.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <unistd.h>

#include "platform/posix/event_wait.h"

namespace zeph::platform {
namespace {

// control-C, control-BREAK (Ctrl-\) and window-CLOSE (the terminal went away).
constexpr int kEventSignals[] = {SIGINT, SIGQUIT, SIGHUP};

// The first event and when it came. Set only by the handler, which the
// three signals cannot interrupt (its mask holds them all), and read by the
// thread it interrupted: lock-free atomics are safe to share with a signal
// handler.
std::atomic<int> firstEvent{kNoEvent};
std::atomic<std::int64_t> firstEventAt{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free);

int eventNumberOf(int signal) {
  for (std::size_t event = 0; event < std::size(kEventSignals); ++event) {
    if (kEventSignals[event] == signal) return static_cast<int>(event);
  }
  return kNoEvent;
}

// Only records the first event: the run ends at its next safe point, where
// no target line is half written. A second event changes nothing.
void recordEvent(int signal) {
  if (firstEvent.load() != kNoEvent) return;
  const int savedError = errno;
  firstEventAt.store(steadyNow().count());
  firstEvent.store(eventNumberOf(signal));
  errno = savedError;
}

bool ignoredAtStart(int signal) {
  struct sigaction inherited {};
  return sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}

}  // namespace

sigset_t eventSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEventSignals) sigaddset(&set, signal);
  return set;
}

bool startConsoleEvents(ConsoleEventHandler) {
  struct sigaction action {};
  action.sa_handler = &recordEvent;
  action.sa_mask = eventSignals();
  // No SA_RESTART: a read or write that waits is broken off by the event,
  // so that the run can look at it.
  action.sa_flags = 0;
  bool allSet = true;
  for (const int signal : kEventSignals) {
    // A signal the process was started with ignored (nohup, a background job
    // of a shell without job control) stays ignored, so that a control-C
    // meant for the foreground does not end it.
    if (ignoredAtStart(signal)) continue;
    if (sigaction(signal, &action, nullptr) != 0) allSet = false;
  }
  // A process may be started with the signals blocked; they are events all
  // the same.
  const sigset_t events = eventSignals();
  sigprocmask(SIG_UNBLOCK, &events, nullptr);
  return allSet;
}

int recordedEvent() { return firstEvent.load(); }

Moment eventRecordedAt() { return Moment(firstEventAt.load()); }

void holdEventsBack() {
  const sigset_t events = eventSignals();
  sigprocmask(SIG_BLOCK, &events, nullptr);
}

Readiness waitUntilReady(int fd, short events, AfterAnEvent afterAnEvent) {
  // Blocked from the look until the wait, which unblocks them for itself
  // alone: an event that comes just before the wait breaks the wait off at
  // once instead of being missed until the file is ready.
  const sigset_t held = eventSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  Readiness readiness = Readiness::Ready;
  timespec left{};
  const timespec* timeout = nullptr;
  if (recordedEvent() != kNoEvent) {
    const Moment remaining = eventRecordedAt() + kEndingWaitBound - steadyNow();
    if (afterAnEvent == AfterAnEvent::GiveUp) {
      readiness = Readiness::EventCame;
    } else if (remaining.count() <= 0) {
      readiness = Readiness::PastTheBound;
    } else {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
      left = {static_cast<time_t>(seconds.count()), static_cast<long>((remaining - seconds).count())};
      timeout = &left;
    }
  }
  if (readiness == Readiness::Ready) {
    pollfd file{fd, events, 0};
    // Broken off by an event or at the bound, the caller comes back here,
    // where the record tells.
    if (ppoll(&file, 1, timeout, &before) <= 0) readiness = Readiness::LookAgain;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return readiness;
}

// Nothing to hand over: no other thread exists.
void lockTargetWrites() {}
void unlockTargetWrites() {}
bool lockTargetWritesBy(Moment) { return true; }

void waitForTheEnd() {
  for (;;) pause();
}

}  // namespace zeph::platform
