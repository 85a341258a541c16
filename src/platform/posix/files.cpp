#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/event_wait.h"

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

// A file that is not a regular one (a FIFO, a pipe, a terminal) may make a
// read or write wait; non-blocking, it comes back instead, and the wait is
// a ppoll that an event breaks off (waitUntilReady). The description is the
// run's own, opened here, so no other process sees the change.
void neverBlock(int fd) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A FIFO opened without a writer reads as ended (0) until one comes, so its
// first read waits for something to read, or for a writer that came and
// went: the FIFO source not yet read, if there is one.
int fifoNotYetRead = -1;

// False when an event came first.
bool waitForAWriter(int fd) {
  for (;;) {
    const Readiness readiness = waitUntilReady(fd, POLLIN, AfterAnEvent::GiveUp);
    if (readiness == Readiness::Ready) return true;
    if (readiness == Readiness::EventCame) return false;
  }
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
  outcome = lockedOrRefused(fd, error, outcome);
  if (outcome.file != kNoFile) neverBlock(fd);
  return outcome;
}

OpenOutcome openOrCreateForReading(const char* name) {
  // Looked at before it is opened, since opening a FIFO for writing, even
  // for a moment, makes the run a writer of it: its end would never come,
  // and a writer waiting for a reader would be let in, and its bytes lost
  // when that handle closed before the reading one opened.
  struct stat status {};
  if (stat(name, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return openOrCreate(name);
  // A FIFO or a device: for reading only, and non-blocking, so that no
  // open or read of it waits where an event cannot break the wait off (an
  // open that waits for a FIFO's writer is never told of an event recorded
  // just before it). So the target is opened while the FIFO waits for its
  // writer, and the first read waits for it.
  // Its lock is then a read lock, as for any file the run may only read; on
  // a FIFO or a device it guards no stored bytes, and a second run reading
  // the same FIFO is stopped by the target's lock before it reads a byte.
  OpenOutcome outcome;
  outcome.readOnly = true;
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  outcome = lockedOrRefused(fd, fd < 0 ? errno : 0, outcome);
  if (outcome.file != kNoFile && S_ISFIFO(status.st_mode)) fifoNotYetRead = fd;
  return outcome;
}

// A read or write that waits is broken off by an event (EINTR: its handler
// is set without SA_RESTART), and one on a non-blocking file that has
// nothing to give or no room comes back at once (EAGAIN): either way the
// file is waited for where an event is seen (waitUntilReady). A regular
// file's read, write or truncation is not broken off by the kernel for a
// caught signal (on a network mount that stopped answering, it delays the
// ending until it returns). SIGPIPE and SIGXFSZ are ignored; every other
// signal keeps its default action, which runs no handler.
ReadOutcome readBlock(FileHandle file, char* into, std::size_t capacity) {
  const int fd = static_cast<int>(file);
  if (fd == fifoNotYetRead) {
    if (!waitForAWriter(fd)) return {0, 0};
    fifoNotYetRead = -1;
  }
  for (;;) {
    const ssize_t count = read(fd, into, capacity);
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno != EINTR && errno != EAGAIN) return {0, errno};
    // A read damages nothing: once an event is recorded it is given up.
    if (waitUntilReady(fd, POLLIN, AfterAnEvent::GiveUp) == Readiness::EventCame) return {0, 0};
  }
}

namespace {

// One pass of the system's write: at the kept offset, or, for a file
// without offsets, where it stands.
ssize_t writePass(int fd, const char* bytes, std::size_t count, const FileOffset& offset) {
  return offset.positional ? pwrite(fd, bytes, count, static_cast<off_t>(offset.bytes)) : write(fd, bytes, count);
}

// Whether a call that the system broke off, or that found no room, is tried
// again: yes, once the file can take it, unless an event came and its bound
// has passed.
bool goesOn(int fd) { return waitUntilReady(fd, POLLOUT, AfterAnEvent::WaitBound) != Readiness::PastTheBound; }

}  // namespace

int writeBytes(FileHandle file, const char* bytes, std::size_t count, FileOffset& offset) {
  const int fd = static_cast<int>(file);
  while (count > 0) {
    const ssize_t written = writePass(fd, bytes, count, offset);
    if (written < 0 && errno == ESPIPE && offset.positional) {
      // A pipe or a terminal has no offsets: from now on it is written where
      // it stands, as it takes its bytes.
      offset.positional = false;
      continue;
    }
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (!goesOn(fd)) return kPassedOver;
      continue;
    }
    if (written < 0) return errno;
    // A write of nothing, with no event and no wait, would never end.
    if (written == 0) return EIO;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    offset.bytes += static_cast<std::uint64_t>(written);
  }
  return 0;
}

int truncateAt(FileHandle file, const FileOffset& offset) {
  const int fd = static_cast<int>(file);
  off_t position = static_cast<off_t>(offset.bytes);
  // Where it has no offsets, the file tells whether it can be truncated at all.
  if (!offset.positional) position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return errno;
  while (ftruncate(fd, position) != 0) {
    if (errno != EINTR) return errno;
    if (!goesOn(fd)) return kPassedOver;
  }
  return 0;
}

int closeFile(FileHandle file) { return close(static_cast<int>(file)) == 0 ? 0 : errno; }

}  // namespace zeph::platform
