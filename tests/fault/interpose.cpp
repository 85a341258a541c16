// Preloaded into the converter by the console-event tests only (until they
// take the test build's fault seam, tests/seam/fault_plan.h, which does all
// this does and reaches a program linked statically too): makes a chosen system call or
// allocation fail, for the failures a test cannot make the system produce.
//
//   ZEPH_FAULT_OPEN=n:errno       the n-th open fails (a read-only retry is an open too)
//   ZEPH_FAULT_READ=n:errno       the n-th read of a file (not a standard stream) fails
//   ZEPH_FAULT_WRITE=n:errno      the n-th write to a file fails
//   ZEPH_FAULT_SHORT_WRITE=n:k    the n-th write to a file writes only k bytes
//                                 (a write is write(), or pwrite64 made
//                                 through syscall(), as the converter does)
//   ZEPH_FAULT_FTRUNCATE=n:errno  the n-th cut fails
//   ZEPH_FAULT_CLOSE=n:errno      the n-th close of a file fails (the file is closed all the same)
//   ZEPH_FAULT_MALLOC_SIZES=a,b   every allocation (malloc, or a mapping of
//                                 fresh memory) of exactly a or b bytes fails
//   ZEPH_FAULT_ALLOC=n            the n-th allocation (any of the above, or a
//                                 reallocation or a mapping's enlargement) of the
//                                 main thread fails; other threads' allocations
//                                 (a sanitizer runtime's, say) are left alone
//   ZEPH_LOG_STDERR_WRITES=path   appends the byte count of every write to
//                                 standard error to the file, one per line
//
// Console events against a write in progress:
//
//   ZEPH_HOLD_WRITE=n:ms          the n-th write to a file is held in progress,
//                                 as a write to a file that stops taking bytes:
//                                 half its bytes are written, then it waits
//                                 until the program's handler takes an event
//                                 signal, which breaks it off with the half
//                                 written; until ms milliseconds after that
//                                 signal, a write of the rest finds no room
//                                 (EAGAIN), then the rest is written
//   ZEPH_HOLD_CUT=n:ms            the n-th cut waits the same way and is
//                                 broken off by the signal (EINTR); tried
//                                 again, it is made ms milliseconds after it
//   ZEPH_HOLD_REFUSED=errno       the held write or cut, once its time is up,
//                                 is refused with errno instead (the half of
//                                 a held write already written stays)
//   ZEPH_HOLD_NOTES=path          "held" when the hold begins, "event" when a
//                                 signal is taken during it, "released" when
//                                 the held call is done, "refused" when it is
//                                 refused: one per line
//   ZEPH_LOG_CLOSES=path          the last part of the name of every file
//                                 closed (not a standard stream), one per line
//   ZEPH_LOG_EVENTS=path          "waiting" once the program has set its
//                                 handler for all three event signals, then
//                                 for every signal the handler takes "during
//                                 a write" when a write or cut of a file was
//                                 in progress, else "between writes": one per
//                                 line
//
// "n+" in place of n makes the n-th call and every later one fail.
//
// With the address sanitizer, preload this library alone and start the
// converter with ASAN_OPTIONS=verify_asan_link_order=0: the allocations it
// lets through then go to the sanitizer's allocator.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// Allocations that are let through go to the allocator the converter would
// have used without this library: the address sanitizer's when the build has
// it (the converter is then started with this library ahead of the
// sanitizer's runtime), else the C library's.
#if defined(__SANITIZE_ADDRESS__)
extern "C" void* __interceptor_malloc(size_t size);
extern "C" void* __interceptor_realloc(void* pointer, size_t size);
#define ZEPH_NEXT_MALLOC __interceptor_malloc
#define ZEPH_NEXT_REALLOC __interceptor_realloc
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
#define ZEPH_NEXT_MALLOC __libc_malloc
#define ZEPH_NEXT_REALLOC __libc_realloc
#endif

namespace {

// The C library's own syscall(): this library's calls of the system go there
// directly, never through the syscall() below, which counts faults.
using Syscall = long (*)(long, ...);
Syscall librarySyscall() {
  static const auto next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
  return next;
}

template <typename... Arguments>
long nextSyscall(long number, Arguments... arguments) {
  return librarySyscall()(number, arguments...);
}

struct Fault {
  long at = 0;     // which call fails, counting from 1; 0 for none
  long value = 0;  // the errno, or the byte count of a short write
  bool andLater = false;
  std::atomic<long> calls{0};

  // True when this call is a chosen one.
  bool strikes() {
    if (at == 0) return false;
    const long call = calls.fetch_add(1) + 1;
    return andLater ? call >= at : call == at;
  }
};

Fault openFault, readFault, writeFault, shortWriteFault, cutFault, closeFault, allocFault, holdWriteFault,
    holdCutFault;
long failingSizes[8];
int failingSizeCount = 0;

void parsePair(const char* name, Fault& fault) {
  const char* text = getenv(name);
  if (text == nullptr) return;
  char* rest = nullptr;
  fault.at = strtol(text, &rest, 10);
  if (*rest == '+') {
    fault.andLater = true;
    ++rest;
  }
  if (*rest == ':') fault.value = strtol(rest + 1, nullptr, 10);
}

int stderrWriteLog = -1;

// Records one write to standard error, so a test can tell how many there were.
void logStandardErrorWrite(size_t count) {
  char text[24];
  int length = 0;
  char digits[20];
  int digitCount = 0;
  do {
    digits[digitCount++] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  while (digitCount > 0) text[length++] = digits[--digitCount];
  text[length++] = '\n';
  nextSyscall(SYS_write, stderrWriteLog, text, length);
}

int holdNotes = -1;
int eventLog = -1;
int closeLog = -1;
// The errno a held call is refused with once its time is up; 0 to make it.
long holdRefusal = 0;

int openLog(const char* name) {
  const char* path = getenv(name);
  if (path == nullptr) return -1;
  return static_cast<int>(nextSyscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
}

void note(int log, const char* line) {
  if (log < 0) return;
  char text[32];
  const size_t length = strlen(line);
  memcpy(text, line, length);
  text[length] = '\n';
  nextSyscall(SYS_write, log, text, length + 1);
}

// Writes and cuts of files under way, for the event log.
std::atomic<int> writesInProgress{0};
// A hold waits for the program's handler to take a signal.
std::atomic<bool> holding{false};
std::atomic<bool> signalTaken{false};
std::atomic<long long> signalTakenAt{0};  // milliseconds, monotonic
// How long a hold waits for a signal at most, so that a test whose event
// never comes fails rather than hangs.
constexpr long kLongestWaitForSignal = 30000;

long long nowInMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(long milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Holds the call in progress until a signal has been taken.
void holdUntilSignal() {
  // Holding before the note: the test sends its event once it reads "held".
  holding.store(true);
  note(holdNotes, "held");
  for (long waited = 0; !signalTaken.load() && waited < kLongestWaitForSignal; ++waited) sleepMilliseconds(1);
}

// Whether the fault's time after the signal is up.
bool holdIsOver(const Fault& fault) { return nowInMilliseconds() - signalTakenAt.load() >= fault.value; }

// The rest of a held write, or the retry of a held cut, still to come.
std::atomic<bool> restHeld{false};

// A write or cut of a file, counted while it is under way.
class InProgress {
 public:
  InProgress() { writesInProgress.fetch_add(1); }
  ~InProgress() { writesInProgress.fetch_sub(1); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;
};

__attribute__((constructor)) void readFaults() {
  stderrWriteLog = openLog("ZEPH_LOG_STDERR_WRITES");
  holdNotes = openLog("ZEPH_HOLD_NOTES");
  eventLog = openLog("ZEPH_LOG_EVENTS");
  closeLog = openLog("ZEPH_LOG_CLOSES");
  if (const char* refusal = getenv("ZEPH_HOLD_REFUSED")) holdRefusal = strtol(refusal, nullptr, 10);
  parsePair("ZEPH_FAULT_OPEN", openFault);
  parsePair("ZEPH_FAULT_READ", readFault);
  parsePair("ZEPH_FAULT_WRITE", writeFault);
  parsePair("ZEPH_FAULT_SHORT_WRITE", shortWriteFault);
  parsePair("ZEPH_FAULT_FTRUNCATE", cutFault);
  parsePair("ZEPH_FAULT_CLOSE", closeFault);
  parsePair("ZEPH_FAULT_ALLOC", allocFault);
  parsePair("ZEPH_HOLD_WRITE", holdWriteFault);
  parsePair("ZEPH_HOLD_CUT", holdCutFault);
  if (const char* sizes = getenv("ZEPH_FAULT_MALLOC_SIZES")) {
    char* rest = const_cast<char*>(sizes);
    while (*rest != '\0' && failingSizeCount < 8) {
      failingSizes[failingSizeCount++] = strtol(rest, &rest, 10);
      if (*rest == ',') ++rest;
    }
  }
}

bool onMainThread() { return nextSyscall(SYS_gettid) == getpid(); }

bool isStandardStream(int fd) { return fd <= STDERR_FILENO; }

long failWith(long error) {
  errno = static_cast<int>(error);
  return -1;
}

// The mode is there only when a file may be created.
int openFile(const char* path, int flags, va_list rest) {
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  if (openFault.strikes()) return static_cast<int>(failWith(openFault.value));
  return static_cast<int>(nextSyscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

bool refusesAllocation(size_t size) {
  if (onMainThread() && allocFault.strikes()) return true;
  for (int i = 0; i < failingSizeCount; ++i) {
    if (static_cast<long>(size) == failingSizes[i]) return true;
  }
  return false;
}

bool refusesReallocation() { return onMainThread() && allocFault.strikes(); }

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = openFile(path, flags, rest);
  va_end(rest);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int fd = openFile(path, flags, rest);
  va_end(rest);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (!isStandardStream(fd) && readFault.strikes()) return failWith(readFault.value);
  return nextSyscall(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (isStandardStream(fd)) {
    if (fd == STDERR_FILENO && stderrWriteLog >= 0) logStandardErrorWrite(count);
    return nextSyscall(SYS_write, fd, buffer, count);
  }
  const InProgress underWay;
  if (writeFault.strikes()) return failWith(writeFault.value);
  if (shortWriteFault.strikes() && static_cast<size_t>(shortWriteFault.value) < count) {
    count = static_cast<size_t>(shortWriteFault.value);
  }
  return nextSyscall(SYS_write, fd, buffer, count);
}

// A write to a file made straight through the system, at an offset of its own.
long syscall(long number, ...) {
  long a[6];
  va_list rest;
  va_start(rest, number);
  for (long& argument : a) argument = va_arg(rest, long);
  va_end(rest);
  if (number == SYS_pwrite64 && !isStandardStream(static_cast<int>(a[0]))) {
    const InProgress underWay;
    if (writeFault.strikes()) return failWith(writeFault.value);
    if (shortWriteFault.strikes() && shortWriteFault.value < a[2]) a[2] = shortWriteFault.value;
    if (restHeld.load()) {
      // The file takes no more bytes until the hold is over.
      if (!holdIsOver(holdWriteFault)) return failWith(EAGAIN);
      restHeld.store(false);
      holding.store(false);
      if (holdRefusal != 0) {
        note(holdNotes, "refused");
        return failWith(holdRefusal);
      }
      const long rest = nextSyscall(number, a[0], a[1], a[2], a[3]);
      note(holdNotes, "released");
      return rest;
    }
    if (holdWriteFault.strikes()) {
      // Half the line in the file, the rest once the event has come and
      // the hold is over.
      const long half = a[2] / 2;
      const long first = nextSyscall(number, a[0], a[1], half, a[3]);
      if (first != half) return first;
      holdUntilSignal();
      restHeld.store(true);
      return first;
    }
    return nextSyscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  }
  return nextSyscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

int ftruncate(int fd, off_t length) {
  const InProgress underWay;
  if (cutFault.strikes()) return static_cast<int>(failWith(cutFault.value));
  if (restHeld.load()) {
    // Tried again after the signal broke it off: made once the hold is over.
    while (!holdIsOver(holdCutFault)) sleepMilliseconds(1);
    restHeld.store(false);
    holding.store(false);
    if (holdRefusal != 0) {
      note(holdNotes, "refused");
      return static_cast<int>(failWith(holdRefusal));
    }
    const long result = nextSyscall(SYS_ftruncate, fd, length);
    note(holdNotes, "released");
    return static_cast<int>(result);
  }
  if (holdCutFault.strikes()) {
    holdUntilSignal();
    restHeld.store(true);
    return static_cast<int>(failWith(EINTR));
  }
  return static_cast<int>(nextSyscall(SYS_ftruncate, fd, length));
}

// The program's handlers for the three event signals, each taken through
// takeSignal, which notes the signal first.
using Handler = void (*)(int);
std::atomic<Handler> programHandlers[NSIG];
std::atomic<int> eventHandlersSet{0};

bool isEventSignal(int signal) { return signal == SIGINT || signal == SIGQUIT || signal == SIGHUP; }

void takeSignal(int signal) {
  const int savedError = errno;
  note(eventLog, writesInProgress.load() > 0 ? "during a write" : "between writes");
  if (holding.load()) note(holdNotes, "event");
  signalTakenAt.store(nowInMilliseconds());
  signalTaken.store(true);
  errno = savedError;
  programHandlers[signal].load()(signal);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* former) {
  using Sigaction = int (*)(int, const struct sigaction*, struct sigaction*);
  static const auto next = reinterpret_cast<Sigaction>(dlsym(RTLD_NEXT, "sigaction"));
  const bool setsAHandler = action != nullptr && isEventSignal(signal) && (action->sa_flags & SA_SIGINFO) == 0 &&
                            action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN;
  if (!setsAHandler) return next(signal, action, former);
  programHandlers[signal].store(action->sa_handler);
  struct sigaction noted = *action;
  noted.sa_handler = &takeSignal;
  const int result = next(signal, &noted, former);
  if (result == 0 && eventHandlersSet.fetch_add(1) + 1 == 3) note(eventLog, "waiting");
  return result;
}

// Notes the last part of the name of the file about to be closed.
void logClose(int fd) {
  if (closeLog < 0 || isStandardStream(fd)) return;
  char link[32] = "/proc/self/fd/";
  char digits[12];
  int digitCount = 0;
  do {
    digits[digitCount++] = static_cast<char>('0' + fd % 10);
    fd /= 10;
  } while (fd != 0);
  size_t length = strlen(link);
  while (digitCount > 0) link[length++] = digits[--digitCount];
  link[length] = '\0';
  char name[4096];
  const long nameLength = nextSyscall(SYS_readlinkat, AT_FDCWD, link, name, sizeof name - 1);
  if (nameLength <= 0) return;
  const char* lastPart = name + nameLength;
  while (lastPart > name && lastPart[-1] != '/') --lastPart;
  name[nameLength] = '\n';
  nextSyscall(SYS_write, closeLog, lastPart, name + nameLength + 1 - lastPart);
}

int close(int fd) {
  logClose(fd);
  if (!isStandardStream(fd) && closeFault.strikes()) {
    nextSyscall(SYS_close, fd);
    return static_cast<int>(failWith(closeFault.value));
  }
  return static_cast<int>(nextSyscall(SYS_close, fd));
}

void* malloc(size_t size) {
  if (refusesAllocation(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return ZEPH_NEXT_MALLOC(size);
}

void* realloc(void* pointer, size_t size) {
  if (refusesReallocation()) {
    errno = ENOMEM;
    return nullptr;
  }
  return ZEPH_NEXT_REALLOC(pointer, size);
}

// Mappings of fresh memory count as allocations; mappings of files do not.
void* mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset) {
  if ((flags & MAP_ANONYMOUS) != 0 && refusesAllocation(size)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
#if defined(__s390x__)
  // There the kernel's mmap takes its six arguments as one block in memory.
  const unsigned long arguments[6] = {reinterpret_cast<unsigned long>(address),
                                      size,
                                      static_cast<unsigned long>(protection),
                                      static_cast<unsigned long>(flags),
                                      static_cast<unsigned long>(fd),
                                      static_cast<unsigned long>(offset)};
  return reinterpret_cast<void*>(nextSyscall(SYS_mmap, arguments));
#else
  return reinterpret_cast<void*>(nextSyscall(SYS_mmap, address, size, protection, flags, fd, offset));
#endif
}

void* mmap64(void* address, size_t size, int protection, int flags, int fd, off_t offset) {
  return mmap(address, size, protection, flags, fd, offset);
}

void* mremap(void* old, size_t oldSize, size_t newSize, int flags, ...) {
  void* newAddress = nullptr;
  if ((flags & MREMAP_FIXED) != 0) {
    va_list rest;
    va_start(rest, flags);
    newAddress = va_arg(rest, void*);
    va_end(rest);
  }
  if (newSize > oldSize && refusesReallocation()) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return reinterpret_cast<void*>(nextSyscall(SYS_mremap, old, oldSize, newSize, flags, newAddress));
}

}  // extern "C"
