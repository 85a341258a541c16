#include "platform/process.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zeph::platform {
namespace {

constexpr int kStandardStreams[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

// A shell shows a process killed by signal N as status 128 + N.
constexpr int kShellStatusForSignal = 128;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// Something to stand in for a missing standard stream: the null device,
// which swallows every write; where there is none (a bare chroot), the
// writing end of a pipe whose reader is already gone, which refuses every
// write. -1 when the system has no descriptor to give, and then the run's
// own opens are refused as well.
int standIn() {
  const int nullDevice = open("/dev/null", O_RDWR);
  if (nullDevice >= 0) return nullDevice;
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  return ends[1];
}

void ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void guardStandardStreams() {
  // In increasing order, so that every lower stream is open when a stand-in
  // is opened and the stand-in normally gets the missing number itself.
  for (const int stream : kStandardStreams) {
    if (isOpen(stream)) continue;
    const int replacement = standIn();
    if (replacement < 0 || replacement == stream) continue;
    dup2(replacement, stream);
    close(replacement);
  }
  // Standard error's reader gone (SIGPIPE) and a file-size limit (SIGXFSZ)
  // come back as refused writes, EPIPE and EFBIG: a diagnostic that cannot
  // be written is dropped, a target line that cannot is reported. The
  // program starts no other program, so nobody inherits these dispositions.
  ignore(SIGPIPE);
  ignore(SIGXFSZ);
}

void quietFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
  // A processor whose exceptions never interrupt refuses this, and all of
  // them are masked already.
  fedisableexcept(FE_ALL_EXCEPT);
}

void endProcess(std::uint32_t status) { _exit(static_cast<int>(status)); }

void endAsInterrupted() {
  // The default action of SIGINT ends the process, and its parent sees a
  // process killed by SIGINT: a shell shows 130 and stops a loop running the
  // converter. The signal is raised while it is blocked (the ending held
  // the events back), so it is delivered the moment it is unblocked; the
  // process has no other thread.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  raise(SIGINT);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  // Not reached while SIGINT can end a process; should it not, the status
  // is still the one a shell gives a process killed by SIGINT.
  _exit(kShellStatusForSignal + SIGINT);
}

}  // namespace zeph::platform
