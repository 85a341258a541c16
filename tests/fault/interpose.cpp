// Preloaded into the converter by tests only: makes a chosen system call or
// allocation fail, for the failures a test cannot make the system produce.
//
//   ZEPH_FAULT_READ=n:errno       the n-th read of a file (not a standard stream) fails
//   ZEPH_FAULT_WRITE=n:errno      the n-th write to a file fails
//   ZEPH_FAULT_SHORT_WRITE=n:k    the n-th write to a file writes only k bytes
//   ZEPH_FAULT_FTRUNCATE=n:errno  the n-th cut fails
//   ZEPH_FAULT_CLOSE=n:errno      the n-th close of a file fails (the file is closed all the same)
//   ZEPH_FAULT_MALLOC_SIZES=a,b   every allocation of exactly a or b bytes fails
//   ZEPH_FAULT_REALLOC_ABOVE=n    every reallocation to more than n bytes fails
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

namespace {

struct Fault {
  long at = 0;     // which call fails, counting from 1; 0 for none
  long value = 0;  // the errno, or the byte count of a short write
  std::atomic<long> calls{0};

  // True when this call is the chosen one.
  bool strikes() { return at != 0 && calls.fetch_add(1) + 1 == at; }
};

Fault readFault, writeFault, shortWriteFault, cutFault, closeFault;
long failingSizes[8];
int failingSizeCount = 0;
long reallocLimit = 0;

void parsePair(const char* name, Fault& fault) {
  const char* text = getenv(name);
  if (text == nullptr) return;
  char* rest = nullptr;
  fault.at = strtol(text, &rest, 10);
  if (*rest == ':') fault.value = strtol(rest + 1, nullptr, 10);
}

__attribute__((constructor)) void readFaults() {
  parsePair("ZEPH_FAULT_READ", readFault);
  parsePair("ZEPH_FAULT_WRITE", writeFault);
  parsePair("ZEPH_FAULT_SHORT_WRITE", shortWriteFault);
  parsePair("ZEPH_FAULT_FTRUNCATE", cutFault);
  parsePair("ZEPH_FAULT_CLOSE", closeFault);
  if (const char* sizes = getenv("ZEPH_FAULT_MALLOC_SIZES")) {
    char* rest = const_cast<char*>(sizes);
    while (*rest != '\0' && failingSizeCount < 8) {
      failingSizes[failingSizeCount++] = strtol(rest, &rest, 10);
      if (*rest == ',') ++rest;
    }
  }
  if (const char* limit = getenv("ZEPH_FAULT_REALLOC_ABOVE")) reallocLimit = strtol(limit, nullptr, 10);
}

bool isStandardStream(int fd) { return fd <= STDERR_FILENO; }

long failWith(long error) {
  errno = static_cast<int>(error);
  return -1;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  if (!isStandardStream(fd) && readFault.strikes()) return failWith(readFault.value);
  return syscall(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (!isStandardStream(fd)) {
    if (writeFault.strikes()) return failWith(writeFault.value);
    if (shortWriteFault.strikes() && static_cast<size_t>(shortWriteFault.value) < count) {
      count = static_cast<size_t>(shortWriteFault.value);
    }
  }
  return syscall(SYS_write, fd, buffer, count);
}

int ftruncate(int fd, off_t length) {
  if (cutFault.strikes()) return static_cast<int>(failWith(cutFault.value));
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

int close(int fd) {
  if (!isStandardStream(fd) && closeFault.strikes()) {
    syscall(SYS_close, fd);
    return static_cast<int>(failWith(closeFault.value));
  }
  return static_cast<int>(syscall(SYS_close, fd));
}

void* malloc(size_t size) {
  for (int i = 0; i < failingSizeCount; ++i) {
    if (static_cast<long>(size) == failingSizes[i]) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  return __libc_malloc(size);
}

void* realloc(void* pointer, size_t size) {
  if (reallocLimit != 0 && static_cast<long>(size) > reallocLimit) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(pointer, size);
}

}  // extern "C"
