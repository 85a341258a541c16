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
// Set before the event thread starts, read after: no thread sees it change.
bool othersOrdered = false;

sigset_t eventSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEventSignals) sigaddset(&set, signal);
  return set;
}

int eventNumberOf(int signal) {
  for (std::size_t event = 0; event < std::size(kEventSignals); ++event) {
    if (kEventSignals[event] == signal) return static_cast<int>(event);
  }
  return -1;
}

void* waitForEvents(void*) {
  const sigset_t set = eventSignals();
  // A stop and continue of the process breaks the wait off (EINTR); the C
  // library's sigwait, and this loop in any case, simply wait again.
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) == 0) eventHandler.load()(eventNumberOf(signal));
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
  // Blocked here, the signals reach only the thread that waits for them, so
  // no read or write of the conversion is ever interrupted.
  const sigset_t set = eventSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &waitForEvents, nullptr) != 0) return false;
  pthread_detach(thread);
  return true;
}

bool eventsOrderOtherThreads() { return othersOrdered; }

void orderOtherThreads() {
  if (othersOrdered) syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

}  // namespace zeph::platform
