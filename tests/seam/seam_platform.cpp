// The platform calls of the test build of the program: each one counts
// itself, refuses when the test chose it (fault_plan.h), and otherwise is the
// real call beneath it. A refusal looks to the rest of the program exactly
// as the system's own would through the real call.
#include <algorithm>
#include <cstring>

#include "seam/fault_plan.h"

#include "seam/real_platform_names.h"
#include "platform/console_events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/stack_walk.h"
#include "platform/standard_error.h"
#include "seam/real_platform_names.h"

namespace zeph::platform {
namespace {

using seam::Call;
using seam::refusal;

using RealOpen = OpenOutcome (*)(const char*);

// A refusal for lack of rights is retried for reading only, as the real
// open does (files.h); the retry is the next open, which may be refused in
// turn. When it is not, the real open's file is handed over as the read-only
// one the retry would have given.
OpenOutcome openBehindSeam(const char* name, RealOpen realOpen) {
  std::optional<int> error = refusal(Call::Open);
  if (!error) return realOpen(name);
  OpenOutcome outcome;
  if (openRefusalFor(*error) == OpenRefusal::AccessDenied) {
    outcome.readOnly = true;
    error = refusal(Call::Open);
    if (!error) {
      outcome = realOpen(name);
      outcome.readOnly = true;
      return outcome;
    }
  }
  outcome.refusal = openRefusalFor(*error);
  outcome.systemError = *error;
  return outcome;
}

}  // namespace

std::string_view fullPathName(std::string_view fixedName, FullNameBuffer into) {
  if (!refusal(Call::FullName)) return realFullPathName(fixedName, into);
  // The directory cannot be had: the name itself serves.
  const std::size_t length = std::min(fixedName.size(), kLongestFullName);
  std::memcpy(into.data(), fixedName.data(), length);
  into[length] = '\0';
  return {into.data(), length};
}

OpenOutcome openOrCreate(const char* name) { return openBehindSeam(name, &realOpenOrCreate); }

OpenOutcome openOrCreateForReading(const char* name) { return openBehindSeam(name, &realOpenOrCreateForReading); }

ReadOutcome readBlock(FileHandle file, char* into, std::size_t capacity) {
  if (const auto error = refusal(Call::Read)) return {0, *error};
  return realReadBlock(file, into, capacity);
}

int writeBytes(FileHandle file, const char* bytes, std::size_t count, FileOffset& offset) {
  if (const auto error = refusal(Call::Write)) return *error;
  return realWriteBytes(file, bytes, count, offset);
}

int truncateAt(FileHandle file, const FileOffset& offset) {
  if (const auto error = refusal(Call::Cut)) return *error;
  return realTruncateAt(file, offset);
}

int closeFile(FileHandle file) {
  const int closed = realCloseFile(file);
  if (const auto error = refusal(Call::Close)) return *error;
  return closed;
}

void* takeMemory(std::size_t bytes) {
  if (refusal(Call::Memory)) return nullptr;
  return realTakeMemory(bytes);
}

bool startConsoleEvents(ConsoleEventHandler handler) {
  if (refusal(Call::Thread)) return false;
  return realStartConsoleEvents(handler);
}

std::optional<StackWalk> walkStack(std::span<StackFrame> frames) {
  if (refusal(Call::StackWalk)) return std::nullopt;
  return realWalkStack(frames);
}

void writeStandardError(std::string_view text) {
  if (refusal(Call::StandardError)) return;
  realWriteStandardError(text);
}

}  // namespace zeph::platform
