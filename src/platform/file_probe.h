// Looking at a file without changing anything: what the check asks of the
// system before it tells what a run would do. Nothing here creates, writes,
// cuts or locks a file, or changes its modification time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace zeph::platform {

enum class FileKind {
  Missing,    // nothing of that name (a link to nothing counts as missing)
  Regular,
  Directory,
  Other,      // a FIFO, a device, a socket
  Unreadable  // the system refused to tell: see FileLook::refusal
};

// The run's lock asked of a file: a write lock where the run may write the
// file, a read lock where it may only read it.
enum class LockWanted { Write, Read };

struct FileLook {
  FileKind kind = FileKind::Missing;
  // For FileKind::Unreadable, why the system refused to tell; for
  // FileKind::Directory, why it refuses to open one for the run: as an open
  // of the same name would be refused.
  OpenRefusal refusal = OpenRefusal::None;
  // For an existing file: whether this process may open it for reading, and
  // for writing.
  bool mayRead = false;
  bool mayWrite = false;
};

// What stands under the name, and what this process may do with it.
FileLook lookAtFile(const char* name);

// Whether a file of that name could be created where it would stand: the
// folder that holds it takes a new entry from this process.
bool folderTakesNewFile(const char* name);

// Opens an existing file for reading alone, never creating it and taking no
// lock; a refusal in the outcome as for any open.
OpenOutcome openToLookAt(const char* name);

// Whether another process holds the opened file so that a run asking the
// lock would be refused. Asks, and takes nothing.
bool heldByAnother(FileHandle file, LockWanted lock);

// The largest size a file this process writes may grow to, or nothing when
// there is no limit.
std::optional<std::uint64_t> fileSizeLimit();

}  // namespace zeph::platform
