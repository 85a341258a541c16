#include "platform/console_events.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace zeph::platform {
namespace {

// control-C, control-BREAK (Ctrl-\) and window-CLOSE (the terminal went away).
constexpr int kEventSignals[] = {SIGINT, SIGQUIT, SIGHUP};

sigset_t eventSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEventSignals) sigaddset(&set, signal);
  return set;
}

int eventNumberOf(int signal) {
  for (int event = 0; event < 3; ++event) {
    if (kEventSignals[event] == signal) return event;
  }
  return -1;
}

}  // namespace

void startConsoleEvents(ConsoleEventHandler handler) {
  // Blocked here, the signals reach only the thread that waits for them, so
  // no read or write of the conversion is ever interrupted.
  const sigset_t set = eventSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([handler, set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) handler(eventNumberOf(signal));
    }
  }).detach();
}

}  // namespace zeph::platform
