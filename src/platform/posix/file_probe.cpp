/*
 * Answers questions about a file name or an open file without creating, writing or locking
 * anything. The functions share no state, and each answer holds only for the moment of the call,
 * so the later open or lock can still turn out otherwise. Failed stat and open calls get their
 * refusal from openRefusalFor, as the real opens do.
 */
#include "platform/file_probe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeph::platform {

FileLook lookAtFile(const char* name) {
  FileLook look;
  struct stat status {};
  if (stat(name, &status) != 0) {
    // Only ENOENT leaves the look at its defaults; ENOTDIR goes on to Unreadable, though its
    // refusal is NotFound too.
    if (errno == ENOENT) return look;
    look.kind = FileKind::Unreadable;
    look.refusal = openRefusalFor(errno);
    return look;
  }
  if (S_ISREG(status.st_mode)) {
    look.kind = FileKind::Regular;
  } else if (S_ISDIR(status.st_mode)) {
    look.kind = FileKind::Directory;
    look.refusal = openRefusalFor(EISDIR);
  } else {
    look.kind = FileKind::Other;
  }
  // The rights of the process as the open will weigh them (a read-only
  // mount refuses writing too).
  look.mayRead = access(name, R_OK) == 0;
  look.mayWrite = access(name, W_OK) == 0;
  return look;
}

bool folderTakesNewFile(const char* name) {
  const std::string_view full = name;
  const std::size_t slash = full.rfind('/');
  if (slash == std::string_view::npos) return access(".", W_OK | X_OK) == 0;
  char folder[kLongestFullName + 1];
  // For "/a" the slash is at 0, so the root keeps its one character; "b/a" gives "b".
  const std::size_t length = slash == 0 ? 1 : slash;
  if (length >= sizeof folder) return true;  // the open will tell
  std::memcpy(folder, name, length);
  folder[length] = '\0';
  return access(folder, W_OK | X_OK) == 0;
}

OpenOutcome openToLookAt(const char* name) {
  OpenOutcome outcome;
  outcome.readOnly = true;
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    outcome.systemError = errno;
    outcome.refusal = openRefusalFor(errno);
    return outcome;
  }
  outcome.file = fd;
  return outcome;
}

bool heldByAnother(FileHandle file, LockWanted lock) {
  // Zeroed because the F_OFD_ commands require l_pid to be 0.
  struct flock asked {};
  asked.l_type = lock == LockWanted::Write ? F_WRLCK : F_RDLCK;
  asked.l_whence = SEEK_SET;
  asked.l_start = 0;
  asked.l_len = 0;
  if (fcntl(static_cast<int>(file), F_OFD_GETLK, &asked) != 0) return false;
  // The kernel sets F_UNLCK when the lock could be had, else describes a conflicting one.
  return asked.l_type != F_UNLCK;
}

std::optional<std::uint64_t> fileSizeLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace zeph::platform
