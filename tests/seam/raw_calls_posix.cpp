// The fault seam on Linux: stand-ins for the C library's calls that the
// program's objects make, put in their place by the linker (each named call
// X is linked with --wrap=X, so the program's own call of X comes here as
// __wrap_X, and __real_X is the C library's). The program's objects are the
// shipped ones, unchanged; a call that is not chosen goes straight through,
// so that the rest of the program sees only what the system itself could
// have answered. The calls the seam makes for itself go to __real_X.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "seam/fault_plan.h"

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* into, size_t count);
ssize_t __real_write(int fd, const void* bytes, size_t count);
ssize_t __real_pwrite(int fd, const void* bytes, size_t count, off_t offset);
ssize_t __real_pwrite64(int fd, const void* bytes, size_t count, off_t offset);
int __real_ftruncate(int fd, off_t length);
int __real_close(int fd);
char* __real_getcwd(char* into, size_t size);
void* __real_mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset);
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
int __real_backtrace(void** addresses, int size);
int __real_sigaction(int signal, const struct sigaction* action, struct sigaction* former);
int __real_ppoll(struct pollfd* files, nfds_t count, const struct timespec* timeout, const sigset_t* mask);
}

namespace zeph::seam {
namespace {

bool isStandardStream(int fd) { return fd >= 0 && fd <= STDERR_FILENO; }

ssize_t refuseWith(int error) {
  errno = error;
  return -1;
}

// The C library linked into the program allocates for itself before the
// program's code starts, and a shortage then is its own to meet, before
// there is a run to report it: only the allocations made once the program
// runs are counted and refused.
bool programRuns = false;
[[gnu::constructor]] void markProgramRunning() { programRuns = true; }

bool refusesAllocation(std::size_t bytes) { return programRuns && refusesMemory(bytes); }

// --- Notes ------------------------------------------------------------------

// The notes file, opened on the first note; -1 when none is asked for.
int notesFile() {
  static const int file = [] {
    const char* path = std::getenv("ZEPH_SEAM_NOTES");
    if (path == nullptr || *path == '\0') return -1;
    return __real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }();
  return file;
}

// One line "KIND WHAT", in one write, so that lines from a signal handler
// and the program never mix. Safe in a signal handler once the file is open.
void note(std::string_view kind, std::string_view what) {
  const int file = notesFile();
  if (file < 0) return;
  char line[512];
  const std::size_t kindLength = std::min(kind.size(), std::size_t{64});
  const std::size_t whatLength = std::min(what.size(), sizeof line - kindLength - 2);
  std::memcpy(line, kind.data(), kindLength);
  line[kindLength] = ' ';
  std::memcpy(line + kindLength + 1, what.data(), whatLength);
  line[kindLength + 1 + whatLength] = '\n';
  __real_write(file, line, kindLength + whatLength + 2);
}

std::string_view decimal(std::size_t number, char (&digits)[24]) {
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return {digits + first, sizeof digits - first};
}

void noteClose(int fd) {
  if (notesFile() < 0) return;
  char digits[24];
  char link[48] = "/proc/self/fd/";
  const std::string_view number = decimal(static_cast<std::size_t>(fd), digits);
  std::memcpy(link + std::strlen(link), number.data(), number.size());
  char name[4096];
  const ssize_t length = readlink(link, name, sizeof name);
  if (length <= 0) return;
  const std::string_view full(name, static_cast<std::size_t>(length));
  note("close", full.substr(full.find_last_of('/') + 1));
}

// --- Held calls and console events ------------------------------------------

// Writes and cuts of files under way, for the notes of events.
std::atomic<int> callsInProgress{0};
// Set by the seam's handler in front of the program's, for each
// console-event signal taken, and when.
std::atomic<bool> eventTaken{false};
std::atomic<long long> eventTakenAt{0};  // milliseconds, monotonic
// How long a held call waits for its event at most, so that a test whose
// event never comes fails rather than hangs.
constexpr long kLongestWaitForEvent = 30000;

class InProgress {
 public:
  InProgress() { callsInProgress.fetch_add(1); }
  ~InProgress() { callsInProgress.fetch_sub(1); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;
};

long long nowInMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The file of a held call that the event has broken off: it takes nothing
// until `takesAgainAt`; then the first write or cut of it ends the hold.
// Only the program's one thread reads and writes it.
struct Stall {
  int fd = -1;
  std::string_view kind;  // "write" or "cut", for the notes
  long long takesAgainAt = 0;
  Hold hold;
};
Stall stall;

bool stalled(int fd) { return fd >= 0 && fd == stall.fd; }

// Waits for the event, whose signal breaks the held call off; from then the
// file takes nothing for the hold's milliseconds.
void holdUntilTheEvent(int fd, std::string_view kind, const Hold& hold) {
  eventTaken.store(false);
  note(kind, "held");
  const timespec millisecond{0, 1000000};
  for (long waited = 0; !eventTaken.load() && waited < kLongestWaitForEvent; ++waited) {
    nanosleep(&millisecond, nullptr);
  }
  const bool event = eventTaken.load();
  if (event) note(kind, "event");
  stall = {fd, kind, (event ? eventTakenAt.load() : nowInMilliseconds()) + hold.milliseconds, hold};
}

// A write or cut of the stalled file: refused with `meanwhile` while it
// takes nothing; after that the first one ends the hold, made by `finish`
// or refused as the hold says.
template <typename Finish>
ssize_t onTheStalledFile(int meanwhile, Finish finish) {
  if (nowInMilliseconds() < stall.takesAgainAt) return refuseWith(meanwhile);
  const Stall ended = stall;
  stall = {};
  if (ended.hold.end == HoldEnd::Refused) {
    note(ended.kind, "refused");
    return refuseWith(ended.hold.error);
  }
  const ssize_t result = finish();
  note(ended.kind, "released");
  return result;
}

bool isEventSignal(int signal) { return signal == SIGINT || signal == SIGQUIT || signal == SIGHUP; }

void noteEvent() { note("event", callsInProgress.load() > 0 ? "during a write" : "between writes"); }

// The program's own handler of each console-event signal, called by the
// seam's handler after its note.
struct sigaction programsActions[NSIG];

void onEventSignal(int signal, siginfo_t* info, void* context) {
  const int kept = errno;
  noteEvent();
  eventTakenAt.store(nowInMilliseconds());
  eventTaken.store(true);
  errno = kept;
  const struct sigaction& program = programsActions[signal];
  if ((program.sa_flags & SA_SIGINFO) != 0) {
    program.sa_sigaction(signal, info, context);
  } else if (program.sa_handler != SIG_DFL && program.sa_handler != SIG_IGN) {
    program.sa_handler(signal);
  }
}

bool isSeamsOwn(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &onEventSignal;
}

// Once every console-event signal has the program's handler, or stays
// ignored as the process was started with it.
void noteEventsReadyOnceAllAre() {
  static bool notedBefore = false;
  if (notedBefore) return;
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP}) {
    struct sigaction now {};
    if (__real_sigaction(signal, nullptr, &now) != 0) return;
    const bool ignored = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
    if (!isSeamsOwn(now) && !ignored) return;
  }
  notedBefore = true;
  note("events", "ready");
}

// --- Writes ----------------------------------------------------------------

// One pass of the raw call the program made, with its bytes and place.
struct WritePass {
  enum class Through { Write, Pwrite, Pwrite64 } through;
  int fd;
  off_t offset;

  ssize_t operator()(const char* bytes, std::size_t count, std::size_t skipped) const {
    const off_t at = offset + static_cast<off_t>(skipped);
    switch (through) {
      case Through::Write:
        return __real_write(fd, bytes, count);
      case Through::Pwrite:
        return __real_pwrite(fd, bytes, count, at);
      case Through::Pwrite64:
        return __real_pwrite64(fd, bytes, count, at);
    }
    return -1;
  }
};

ssize_t heldWrite(const WritePass& pass, const char* bytes, std::size_t count, const Hold& hold) {
  const std::size_t half = count / 2;
  const ssize_t first = half > 0 ? pass(bytes, half, 0) : 0;
  if (first != static_cast<ssize_t>(half)) return first;
  holdUntilTheEvent(pass.fd, "write", hold);
  // Broken off by the signal, as the system breaks off a write: with the
  // count written, or as interrupted when it wrote nothing.
  if (first == 0) return refuseWith(EINTR);
  return first;
}

ssize_t fileWrite(const WritePass& pass, const void* bytes, std::size_t count) {
  const InProgress underWay;
  // No room in a stalled file; the write that ends its hold is the held
  // one's rest, counted by nobody.
  if (stalled(pass.fd)) {
    return onTheStalledFile(EAGAIN, [&] { return pass(static_cast<const char*>(bytes), count, 0); });
  }
  const WriteFate fate = nextWrite();
  if (fate.refusedWith) return refuseWith(*fate.refusedWith);
  if (fate.takesOnly && *fate.takesOnly < count) count = *fate.takesOnly;
  if (fate.hold) return heldWrite(pass, static_cast<const char*>(bytes), count, *fate.hold);
  return pass(static_cast<const char*>(bytes), count, 0);
}

}  // namespace
}  // namespace zeph::seam

using namespace zeph::seam;

extern "C" {

// The mode is there only when a file may be created.
int __wrap_open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  if (const auto error = refusal(Call::Open)) return static_cast<int>(refuseWith(*error));
  return __real_open(path, flags, mode);
}

int __wrap_open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  if (const auto error = refusal(Call::Open)) return static_cast<int>(refuseWith(*error));
  return __real_open64(path, flags, mode);
}

ssize_t __wrap_read(int fd, void* into, size_t count) {
  if (!isStandardStream(fd)) {
    if (const auto error = refusal(Call::Read)) return refuseWith(*error);
  }
  return __real_read(fd, into, count);
}

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
  if (fd == STDERR_FILENO) {
    char digits[24];
    note("standard-error", decimal(count, digits));
    // The text goes nowhere, as to a reader that is gone.
    if (refusal(Call::StandardError)) return refuseWith(EPIPE);
  }
  if (isStandardStream(fd)) return __real_write(fd, bytes, count);
  return fileWrite({WritePass::Through::Write, fd, 0}, bytes, count);
}

ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  if (isStandardStream(fd)) return __real_pwrite(fd, bytes, count, offset);
  return fileWrite({WritePass::Through::Pwrite, fd, offset}, bytes, count);
}

ssize_t __wrap_pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  if (isStandardStream(fd)) return __real_pwrite64(fd, bytes, count, offset);
  return fileWrite({WritePass::Through::Pwrite64, fd, offset}, bytes, count);
}

int __wrap_ftruncate(int fd, off_t length) {
  const InProgress underWay;
  // A stalled file's cut is broken off again; the one that ends its hold
  // is the held cut tried again, counted by nobody.
  if (stalled(fd)) return static_cast<int>(onTheStalledFile(EINTR, [&] { return __real_ftruncate(fd, length); }));
  const CutFate fate = nextCut();
  if (fate.refusedWith) return static_cast<int>(refuseWith(*fate.refusedWith));
  if (fate.hold) {
    holdUntilTheEvent(fd, "cut", *fate.hold);
    return static_cast<int>(refuseWith(EINTR));
  }
  return __real_ftruncate(fd, length);
}

int __wrap_close(int fd) {
  if (isStandardStream(fd)) return __real_close(fd);
  noteClose(fd);
  const auto error = refusal(Call::Close);
  const int closed = __real_close(fd);
  if (error) return static_cast<int>(refuseWith(*error));
  return closed;
}

char* __wrap_getcwd(char* into, size_t size) {
  // The folder is gone, as a removed working folder is.
  if (refusal(Call::FullName)) {
    errno = ENOENT;
    return nullptr;
  }
  return __real_getcwd(into, size);
}

// Mappings of fresh memory are allocations; mappings of files are not.
void* __wrap_mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset) {
  if ((flags & MAP_ANONYMOUS) != 0 && refusesAllocation(size)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return __real_mmap(address, size, protection, flags, fd, offset);
}

void* __wrap_malloc(size_t size) {
  if (refusesAllocation(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
  if (refusesAllocation(count * size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
  if (refusesAllocation(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_realloc(block, size);
}

int __wrap_backtrace(void** addresses, int size) {
  if (refusal(Call::StackWalk)) return 0;
  return __real_backtrace(addresses, size);
}

// A handler the program sets for a console-event signal runs behind the
// seam's own, which notes the event first; what the program asks about the
// signal's action it is told as it set it.
int __wrap_sigaction(int signal, const struct sigaction* action, struct sigaction* former) {
  if (!isEventSignal(signal)) return __real_sigaction(signal, action, former);
  const bool setsAHandler = action != nullptr && ((action->sa_flags & SA_SIGINFO) != 0 ||
                                                  (action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN));
  // As under a system-call filter that refuses it.
  if (setsAHandler && refusal(Call::ConsoleEvents)) return static_cast<int>(refuseWith(EPERM));
  struct sigaction system {};
  if (__real_sigaction(signal, nullptr, &system) != 0) return -1;
  if (former != nullptr) *former = isSeamsOwn(system) ? programsActions[signal] : system;
  if (action == nullptr) return 0;
  if (!setsAHandler) return __real_sigaction(signal, action, nullptr);
  programsActions[signal] = *action;
  struct sigaction seams = *action;
  seams.sa_flags |= SA_SIGINFO;
  seams.sa_sigaction = &onEventSignal;
  if (__real_sigaction(signal, &seams, nullptr) != 0) return -1;
  noteEventsReadyOnceAllAre();
  return 0;
}

// A wait that names a stalled file waits for it alone: until the file
// takes bytes again, the wait's own time is up or a signal breaks it off.
int __wrap_ppoll(struct pollfd* files, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
  struct pollfd* held = nullptr;
  for (nfds_t i = 0; i < count; ++i) {
    if (stalled(files[i].fd)) held = &files[i];
  }
  if (held == nullptr) return __real_ppoll(files, count, timeout, mask);
  const long long left = std::max(stall.takesAgainAt - nowInMilliseconds(), 0LL);
  timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
  const bool ownTimeFirst = timeout != nullptr && (timeout->tv_sec < wait.tv_sec ||
                                                   (timeout->tv_sec == wait.tv_sec && timeout->tv_nsec < wait.tv_nsec));
  if (ownTimeFirst) wait = *timeout;
  const int waited = __real_ppoll(nullptr, 0, &wait, mask);
  if (waited < 0) return waited;
  for (nfds_t i = 0; i < count; ++i) files[i].revents = 0;
  if (ownTimeFirst) return 0;
  held->revents = static_cast<short>(held->events & (POLLIN | POLLOUT));
  return 1;
}

}  // extern "C"
