#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace zeph::platform {
namespace {

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Asks for reading and writing, or reading alone; either way others may
// read the file meanwhile but not write it, and a missing file is created
// empty while an existing one keeps its content.
HANDLE openShared(const char* name, DWORD access) {
  return CreateFileA(name, access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

OpenRefusal openRefusalFor(int systemError) {
  switch (static_cast<DWORD>(systemError)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenRefusal::NotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return OpenRefusal::TooManyOpen;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return OpenRefusal::AccessDenied;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
      return OpenRefusal::NoDevice;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return OpenRefusal::AlreadyExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return OpenRefusal::BadName;
    default:
      // A sharing conflict, a busy device and everything else the program
      // has no words of its own for.
      return OpenRefusal::Other;
  }
}

std::string_view fullPathName(std::string_view fixedName, FullNameBuffer into) {
  // The system wants a terminated name; the fixed names are short.
  char name[kLongestFullName + 1];
  const std::size_t nameLength = std::min(fixedName.size(), kLongestFullName);
  std::memcpy(name, fixedName.data(), nameLength);
  name[nameLength] = '\0';

  const DWORD length = GetFullPathNameA(name, static_cast<DWORD>(into.size()), into.data(), nullptr);
  // 0 is a failure; a length beyond the buffer is the room it would need.
  if (length == 0 || length > kLongestFullName) {
    std::memcpy(into.data(), name, nameLength + 1);
    return {into.data(), nameLength};
  }
  return {into.data(), length};
}

OpenOutcome openOrCreate(const char* name) {
  OpenOutcome outcome;
  HANDLE file = openShared(name, GENERIC_READ | GENERIC_WRITE);
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  // The same lack of rights as every refusal is classified by, so that the
  // retry and the diagnostic never disagree (a directory, for one, is
  // refused as access denied, and fails the read-only attempt as well).
  if (file == INVALID_HANDLE_VALUE && openRefusalFor(static_cast<int>(error)) == OpenRefusal::AccessDenied) {
    outcome.readOnly = true;
    file = openShared(name, GENERIC_READ);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  }
  if (file == INVALID_HANDLE_VALUE) {
    outcome.systemError = static_cast<int>(error);
    outcome.refusal = openRefusalFor(outcome.systemError);
    return outcome;
  }
  outcome.file = reinterpret_cast<FileHandle>(file);
  return outcome;
}

ReadOutcome readBlock(FileHandle file, char* into, std::size_t capacity) {
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  DWORD count = 0;
  if (!ReadFile(handleOf(file), into, asked, &count, nullptr)) {
    const DWORD error = GetLastError();
    // Some devices refuse a read at their end instead of giving nothing.
    if (error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, static_cast<int>(error)};
  }
  return {count, 0};
}

// Every write of the run goes through here, so the handle's own position is
// always the offset: the offset is only counted on. No event breaks a write
// off here: the system's own thread takes the events, and waits for a
// write in progress (lockTargetWrites).
int writeBytes(FileHandle file, const char* bytes, std::size_t count, FileOffset& offset) {
  while (count > 0) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
    DWORD written = 0;
    if (!WriteFile(handleOf(file), bytes, asked, &written, nullptr)) return static_cast<int>(GetLastError());
    // A short write is continued; a write of nothing would never end.
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes += written;
    count -= written;
    offset.bytes += written;
  }
  return 0;
}

int truncateAt(FileHandle file, const FileOffset&) {
  return SetEndOfFile(handleOf(file)) ? 0 : static_cast<int>(GetLastError());
}

int closeFile(FileHandle file) { return CloseHandle(handleOf(file)) ? 0 : static_cast<int>(GetLastError()); }

// A name in a folder never leads to a pipe's end on Windows, so the file
// the run only reads is opened as any other.
OpenOutcome openOrCreateForReading(const char* name) { return openOrCreate(name); }

}  // namespace zeph::platform
