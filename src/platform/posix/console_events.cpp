#include "platform/console_events.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeph::platform {
namespace {

// control-C, control-BREAK (Ctrl-\) and window-CLOSE (the terminal went away).
constexpr int kEventSignals[] = {SIGINT, SIGQUIT, SIGHUP};

std::atomic<ConsoleEventHandler> eventHandler{nullptr};
// Set before the event thread starts, read after: no thread sees them change.
bool othersOrdered = false;
sigset_t eventSignals;
// Whether any event signal is taken, kept beside the set rather than asked of
// it: every routine of the C library the program calls is bound by the
// dynamic loader at its first call, which costs more than the question.
bool anySignalTaken = false;

bool ignoredAtStart(int signal) {
  struct sigaction inherited {};
  return sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}

// The event signals this process takes as console events: a signal that it
// was started with ignored (nohup, a background job of a shell without job
// control) stays ignored, so that a control-C meant for the foreground does
// not end it.
sigset_t signalsTaken() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEventSignals) {
    if (!ignoredAtStart(signal)) {
      sigaddset(&set, signal);
      anySignalTaken = true;
    }
  }
  return set;
}

int eventNumberOf(int signal) {
  for (std::size_t event = 0; event < std::size(kEventSignals); ++event) {
    if (kEventSignals[event] == signal) return static_cast<int>(event);
  }
  return -1;
}

void* waitForEvents(void*) {
  // A stop and continue of the process breaks the wait off (EINTR); the C
  // library's sigwait, and this loop in any case, simply wait again.
  for (;;) {
    int signal = 0;
    if (sigwait(&eventSignals, &signal) == 0) eventHandler.load()(eventNumberOf(signal));
  }
}

}  // namespace

bool startConsoleEvents(ConsoleEventHandler handler) {
  eventHandler.store(handler);
  // The expedited barrier interrupts only the processors running a thread of
  // this process, and must be asked for once before it is used. An older
  // system, or one that forbids the call, refuses it: the other threads then
  // order their marks themselves.
  othersOrdered = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  eventSignals = signalsTaken();
  // With every event signal ignored there is no event to wait for.
  if (!anySignalTaken) return true;
  // Blocked here, the signals reach only the thread that waits for them, so
  // no read or write of the conversion is ever interrupted.
  pthread_sigmask(SIG_BLOCK, &eventSignals, nullptr);
  // The thread waits for as long as the process lives and is never joined,
  // so it is not detached either: whatever the system keeps for it goes
  // with the process.
  pthread_t thread;
  return pthread_create(&thread, nullptr, &waitForEvents, nullptr) == 0;
}

bool eventsOrderOtherThreads() { return othersOrdered; }

void orderOtherThreads() {
  if (othersOrdered) syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

}  // namespace zeph::platform
