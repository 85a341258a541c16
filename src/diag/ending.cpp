#include "diag/ending.h"

#include <array>
#include <atomic>
#include <iterator>

#include "diag/diagnostic.h"
#include "platform/process.h"

namespace zeph::diag {
namespace {

constexpr std::string_view kEventNames[] = {"control-C", "control-BREAK", "window-CLOSE"};
constexpr int kControlC = 0;

struct File {
  platform::FileHandle file = platform::kNoFile;
  int unit = 0;
  std::string_view name;
  // Set by the run's thread once the rest is, so that a thread ending the
  // process sees the whole entry.
  std::atomic<bool> held{false};
};
// The source and the target, by HeldFile.
std::array<File, 2> files;
bool filesClosed = false;
bool targetPassedOver = false;

std::atomic<bool> endingBegun{false};
// Whether the calling thread is the one ending the process: a close that it
// is refused begins the ending again.
thread_local bool endingOnThisThread = false;
// Whether the run's thread holds the target writes' lock; no other thread
// reads it.
bool targetWriteInProgress = false;

// The event's line, the files closed, then the end: control-C ends the
// process as the interruption it is, never with the status 0 of a finished
// run; the other two exit with the event number as status. The target is
// closed only once no write of it is in progress, or passed over at the
// bound.
[[noreturn]] void endAsEvent(int event) {
  showNotice(codes::kConsoleEvent, 0, kEventNames[event]);
  if (!platform::lockTargetWritesBy(platform::eventRecordedAt() + platform::kEndingWaitBound)) {
    targetPassedOver = true;
  }
  closeAllFiles();
  if (event == kControlC) platform::endAsInterrupted();
  platform::endProcess(static_cast<std::uint32_t>(event));
}

// Called where the system takes an event on a thread of its own (Windows).
void endOnEventThread(int event) {
  if (event < 0 || event >= static_cast<int>(std::size(kEventNames))) return;
  // The first ending stands: a second event, or one during a failure or the
  // normal end, changes nothing.
  if (endingBegun.exchange(true)) return;
  endingOnThisThread = true;
  endAsEvent(event);
}

}  // namespace

void startConsoleEvents() { platform::startConsoleEvents(&endOnEventThread); }

void holdFile(HeldFile role, platform::FileHandle file, int unit, std::string_view name) {
  File& entry = files[static_cast<std::size_t>(role)];
  entry.file = file;
  entry.unit = unit;
  entry.name = name;
  entry.held.store(true);
}

void beginEnding() {
  platform::holdEventsBack();
  if (endingBegun.exchange(true)) {
    if (endingOnThisThread) return;
    // Another thread ends the process (the system's, for an event): it waits
    // for no write of this thread's but the one this thread gives up here.
    if (targetWriteInProgress) platform::unlockTargetWrites();
    platform::waitForTheEnd();
  }
  endingOnThisThread = true;
  if (const int event = platform::recordedEvent(); event != platform::kNoEvent) endAsEvent(event);
}

void endNormally() {
  beginEnding();
  closeFilesAndEnd(0);
}

void closeFilesAndEnd(std::uint32_t status) {
  closeAllFiles();
  platform::endProcess(status);
}

void passOverTheTarget() {
  targetPassedOver = true;
  beginEnding();
  // Not reached: a write is passed over only after an event, which
  // beginEnding has just ended the process for. Should it be, the run is
  // still ended as an interrupted one, never as a finished one.
  platform::endAsInterrupted();
}

TargetWrite::TargetWrite() {
  platform::lockTargetWrites();
  if (endingBegun.load()) {
    platform::unlockTargetWrites();
    platform::waitForTheEnd();
  }
  targetWriteInProgress = true;
}

TargetWrite::~TargetWrite() {
  targetWriteInProgress = false;
  platform::unlockTargetWrites();
}

void closeAllFiles() {
  if (filesClosed) return;
  filesClosed = true;
  for (const HeldFile role : {HeldFile::Source, HeldFile::Target}) {
    const File& entry = files[static_cast<std::size_t>(role)];
    if (!entry.held.load() || (role == HeldFile::Target && targetPassedOver)) continue;
    if (platform::closeFile(entry.file) != 0) endWithFailure(codes::kCloseError, entry.unit, entry.name);
  }
}

}  // namespace zeph::diag
