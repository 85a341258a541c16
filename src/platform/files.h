// The file services the converter needs from the operating system: the full
// name of a file, open-or-create with a read-only fall-back, block reads,
// writes at an offset the caller keeps, the truncation there and the release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zeph::platform {

// Wide enough for a descriptor or a handle, whichever the system gives.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Why the system refused to open a file, in the converter's own terms.
enum class OpenRefusal {
  None,
  NotFound,       // no such file or directory on the way
  TooManyOpen,    // the process or the system has no handle left
  AccessDenied,   // no rights, or a write-protected medium
  NoDevice,       // the name leads to a device that is not there
  AlreadyExists,
  BadName,        // malformed or too long
  NoMemory,
  Other,          // anything else; its system code is worth showing
};

// The converter's reason for a refused open, from the system's error code.
OpenRefusal openRefusalFor(int systemError);

struct OpenOutcome {
  FileHandle file = kNoFile;
  bool readOnly = false;  // the read-only fall-back was taken
  OpenRefusal refusal = OpenRefusal::None;
  int systemError = 0;  // the system's code for the last refusal
};

struct ReadOutcome {
  // 0 is the end of the file, or an event came while the read waited (a
  // FIFO, a pipe or a terminal with nothing to read yet): whoever reads
  // looks at the record before anything else (recordedEvent).
  std::size_t count = 0;
  int systemError = 0;  // non-zero: the read was refused
};

// Returned in place of a system code by a write or truncation that an event
// came upon and that could not be finished within the ending's bound
// (kEndingWaitBound): the file is passed over, holding what the system took.
inline constexpr int kPassedOver = -1;

inline constexpr std::size_t kLongestFullName = 255;
using FullNameBuffer = std::span<char, kLongestFullName + 1>;

// The name joined to the current working directory, or the name itself when
// the result would be longer than 255 characters or the directory is unknown.
// The result is kept NUL-terminated in `into`.
std::string_view fullPathName(std::string_view fixedName, FullNameBuffer into);

// Opens the file for reading and writing, creating it empty when missing and
// never cutting it. A refusal for lack of rights is retried once for reading
// only. While open, the file is locked against other writers.
OpenOutcome openOrCreate(const char* name);

// Opens a file that the run only reads, as openOrCreate does; but a file
// that is not a regular file (a FIFO, a device) is opened for reading only,
// so that the run is never a writer of it and meets its end when its
// writers close. A FIFO with no writer yet is not waited for here.
OpenOutcome openOrCreateForReading(const char* name);

// Reads what the file has, up to `capacity` bytes; a file that has nothing
// yet (a FIFO without a writer, a pipe, a terminal) is waited for until it
// has, or an event comes.
ReadOutcome readBlock(FileHandle file, char* into, std::size_t capacity);

// Where the next write to a file goes, kept by whoever writes it rather than
// by the system. A file that has no offsets (a pipe, a terminal) is written
// where it stands; the first write to find that out says so here.
struct FileOffset {
  std::uint64_t bytes = 0;  // the file's own position when it was opened
  bool positional = true;
};

// Writes all bytes at the offset and moves it past them; 0, the system's
// error code, or kPassedOver. A write that the system takes in part, or
// breaks off for an event, is finished: where the file cannot take more yet
// it is waited for, within the ending's bound once an event has come.
int writeBytes(FileHandle file, const char* bytes, std::size_t count, FileOffset& offset);

// Truncates the file at the offset, trying again when an event breaks it
// off; 0, the system's error code, or kPassedOver.
int truncateAt(FileHandle file, const FileOffset& offset);

// Releases the file; 0 or the system's error code.
int closeFile(FileHandle file);

}  // namespace zeph::platform
