#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeph::platform {

OpenRefusal openRefusalFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return OpenRefusal::NotFound;
    case EMFILE:
    case ENFILE:
      return OpenRefusal::TooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
      return OpenRefusal::AccessDenied;
    case ENXIO:
    case ENODEV:
      return OpenRefusal::NoDevice;
    case EEXIST:
      return OpenRefusal::AlreadyExists;
    case ENAMETOOLONG:
      return OpenRefusal::BadName;
    case ENOMEM:
      return OpenRefusal::NoMemory;
    default:
      return OpenRefusal::Other;
  }
}

namespace {

// Keeps other writers out while the run holds the file: a write lock when the
// run may write, a read lock when it may only read. The lock belongs to the
// open file description, so it goes with the handle.
int lockWholeFile(int fd, bool readOnly) {
  struct flock lock {};
  lock.l_type = readOnly ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// The outcome of an open that gave the descriptor or the error: the file
// locked as the outcome's access asks, or the refusal.
OpenOutcome lockedOrRefused(int fd, int error, OpenOutcome outcome) {
  if (fd < 0) {
    outcome.refusal = openRefusalFor(error);
    outcome.systemError = error;
    return outcome;
  }
  error = lockWholeFile(fd, outcome.readOnly);
  if (error != 0) {
    close(fd);
    // A conflicting holder is no matter of rights or names: always "other".
    outcome.refusal = OpenRefusal::Other;
    outcome.systemError = error;
    return outcome;
  }
  outcome.file = fd;
  return outcome;
}

}  // namespace

std::string_view fullPathName(std::string_view fixedName, FullNameBuffer into) {
  std::size_t length = 0;
  const auto append = [&](std::string_view part) {
    std::memcpy(into.data() + length, part.data(), part.size());
    length += part.size();
  };
  char directory[PATH_MAX];
  const std::string_view folder = getcwd(directory, sizeof directory) != nullptr ? directory : "";
  const std::string_view separator = folder.ends_with('/') ? "" : "/";
  if (!folder.empty() && folder.size() + separator.size() + fixedName.size() <= kLongestFullName) {
    append(folder);
    append(separator);
  }
  append(fixedName);
  into[length] = '\0';
  return {into.data(), length};
}

OpenOutcome openOrCreate(const char* name) {
  OpenOutcome outcome;
  int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd < 0 && openRefusalFor(error) == OpenRefusal::AccessDenied) {
    outcome.readOnly = true;
    fd = open(name, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
  }
  return lockedOrRefused(fd, error, outcome);
}

OpenOutcome openOrCreateForReading(const char* name) {
  // Looked at before it is opened, since opening a FIFO for writing, even
  // for a moment, makes the run a writer of it: its end would never come,
  // and a writer waiting for a reader would be let in, and its bytes lost
  // when that handle closed before the reading one opened.
  struct stat status {};
  if (stat(name, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return openOrCreate(name);
  // A FIFO or a device: for reading only. Opening a FIFO so waits until it
  // has a writer, as any reader of one does; its end is met when the last
  // writer closes. Its lock is then a read lock, as for any file the run
  // may only read; on a FIFO or a device it guards no stored bytes, and a
  // second run reading the same FIFO is stopped by the target's lock before
  // it reads a byte.
  OpenOutcome outcome;
  outcome.readOnly = true;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  return lockedOrRefused(fd, fd < 0 ? errno : 0, outcome);
}

// No read, write or close here is ever interrupted (EINTR), so none is
// tried again: the three console-event signals are blocked on every thread
// and taken only by the event thread's sigwait; SIGPIPE and SIGXFSZ are
// ignored; every other signal keeps its default action, which ends the
// process or does nothing, and never runs a handler. A process stopped and
// continued (SIGSTOP, SIGCONT) runs no handler either, so the kernel
// restarts a read or write that the stop broke off, unseen.
ReadOutcome readBlock(FileHandle file, char* into, std::size_t capacity) {
  const ssize_t count = read(file, into, capacity);
  if (count < 0) return {0, errno};
  return {static_cast<std::size_t>(count), 0};
}

namespace {

// The system's write, called directly: the C library's write and pwrite mark
// every call as a point where the thread may be cancelled once a second
// thread exists (the event thread), and this program cancels no thread. At
// one call per target line that marking costs as much as a good part of the
// line's own work.
ssize_t writeAt(int fd, const char* bytes, std::size_t count, std::uint64_t offset) {
  return syscall(SYS_pwrite64, fd, bytes, count, static_cast<off_t>(offset));
}

// One pass of the system's write: at the kept place, or, for a file without
// places, where it stands.
ssize_t writePass(int fd, const char* bytes, std::size_t count, const WritePlace& place) {
  return place.positional ? writeAt(fd, bytes, count, place.offset) : write(fd, bytes, count);
}

// After a pass that did not take every byte, a refusal or a short write:
// the rest written on, a pass at a time. Out of line, so that the everyday
// write is a few instructions round the system call, in line in its caller.
[[gnu::noinline]] int writeOn(ssize_t written, int fd, const char* bytes, std::size_t count, WritePlace& place) {
  for (;;) {
    // A pipe or a terminal has no places: from now on it is written where
    // it stands, as it takes its bytes.
    if (written < 0 && errno == ESPIPE && place.positional) {
      place.positional = false;
      written = write(fd, bytes, count);
    }
    if (written < 0) return errno;
    // A short write is continued; a write of nothing would never end.
    if (written == 0) return EIO;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    place.offset += static_cast<std::uint64_t>(written);
    if (count == 0) return 0;
    written = writePass(fd, bytes, count, place);
  }
}

}  // namespace

int writeBytes(FileHandle file, const char* bytes, std::size_t count, WritePlace& place) {
  if (count == 0) return 0;
  const int fd = static_cast<int>(file);
  const ssize_t written = writePass(fd, bytes, count, place);
  // The everyday write: every byte at once.
  if (written == static_cast<ssize_t>(count)) [[likely]] {
    place.offset += count;
    return 0;
  }
  return writeOn(written, fd, bytes, count, place);
}

int cutAtPlace(FileHandle file, const WritePlace& place) {
  const int fd = static_cast<int>(file);
  off_t position = static_cast<off_t>(place.offset);
  // Where it has no places, the file tells whether it can be cut at all.
  if (!place.positional) position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return errno;
  return ftruncate(fd, position) == 0 ? 0 : errno;
}

int closeFile(FileHandle file) { return close(file) == 0 ? 0 : errno; }

}  // namespace zeph::platform
