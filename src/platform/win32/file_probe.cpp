#include "platform/file_probe.h"

#include <windows.h>

namespace zeph::platform {

FileLook lookAtFile(const char* name) {
  FileLook look;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return look;
    look.kind = FileKind::Unreadable;
    look.refusal = openRefusalFor(static_cast<int>(error));
    return look;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // The system refuses to open a folder as a file for lack of rights.
    look.kind = FileKind::Directory;
    look.refusal = openRefusalFor(static_cast<int>(ERROR_ACCESS_DENIED));
    return look;
  }
  look.kind = FileKind::Regular;
  look.mayRead = true;
  look.mayWrite = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  return look;
}

bool folderTakesNewFile(const char*) {
  // The system tells only by trying; a refusal is the run's to meet.
  return true;
}

OpenOutcome openToLookAt(const char* name) {
  OpenOutcome outcome;
  outcome.readOnly = true;
  // Every other handle keeps its rights: a run opened beside this one is
  // not refused for it.
  const HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    outcome.systemError = static_cast<int>(GetLastError());
    outcome.refusal = openRefusalFor(outcome.systemError);
    return outcome;
  }
  outcome.file = reinterpret_cast<FileHandle>(file);
  return outcome;
}

bool heldByAnother(FileHandle file, LockWanted) {
  // A run shares its file for reading only, whether it writes it or not;
  // another handle with the right to write stops it either way, and is
  // found by asking for a handle that does not share writing. That handle
  // is let go at once.
  const HANDLE asked = ReOpenFile(reinterpret_cast<HANDLE>(file), GENERIC_READ, FILE_SHARE_READ, 0);
  if (asked == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(asked);
  return false;
}

std::optional<std::uint64_t> fileSizeLimit() { return std::nullopt; }

}  // namespace zeph::platform
