#include "convert/file_connection.h"

#include <cassert>
#include <new>

#include "convert/open_refusal.h"
#include "diag/diagnostic.h"
#include "diag/ending_claim.h"

namespace zeph::convert {
namespace {

// A connection built in place at start-up and never destroyed. The process
// ends only through diag's ending, never by returning from main, and up to
// its last instruction the event thread may release the files: nothing may
// be torn down under it. Not destroyed, the connections also register
// nothing to run at exit, which costs a binding of the C library's
// registration routine at every start.
template <typename Connection>
class NeverDestroyed {
 public:
  NeverDestroyed() { ::new (static_cast<void*>(storage_)) Connection(); }
  Connection& operator*() { return *std::launder(reinterpret_cast<Connection*>(storage_)); }

 private:
  alignas(Connection) unsigned char storage_[sizeof(Connection)];
};

NeverDestroyed<SourceFile> sourceStorage;
NeverDestroyed<TargetFile> targetStorage;
SourceFile& source = *sourceStorage;
TargetFile& target = *targetStorage;

// How each connection is released while another thread has a read or write
// of it in progress.
struct Release {
  FileConnection* connection;
  diag::WorkInProgress inProgress;
};
// The connections in the order they are opened and released, which is also
// increasing unit order.
const std::array<Release, 2> kReleases = {{{&source, diag::WorkInProgress::PassedOver},
                                            {&target, diag::WorkInProgress::WaitedFor}}};
std::atomic<bool> filesClosed{false};

using diag::callerOfThisEntry;

// Where every failure on a file ends: the system's text when there is one,
// then the diagnostic, and the process ends.
[[noreturn]] void endWithFileFailure(diag::FailureSite site, const diag::Failure& failure, FileConnection& connection,
                                     const SystemError* error) {
  std::array<char, platform::kLongestFullName + 1> name;
  const std::size_t nameLength = connection.name.copy(name.data(), name.size());
  const int unit = connection.unit;
  // The call that failed is over: an ending already under way on another
  // thread may close the file now rather than wait for it.
  diag::giveBackAndClaimEndingOrPark(connection.busy);

  if (error != nullptr) diag::showSystemError(error->code);
  diag::endWithFailure(failure, unit, {name.data(), nameLength}, site);
}

// Ends the process with the diagnostic for the reason the open was refused.
// Never inlined, so that the traceback begins at the routine that opened.
[[noreturn, gnu::noinline]] void reportRefusedOpen(FileConnection& connection, const platform::OpenOutcome& outcome) {
  const RefusalDiagnostic refused = diagnosticForRefusal(outcome.refusal);
  const SystemError error{outcome.systemError};
  const bool showsError = refused.showsSystemText && error.code != 0;
  endWithFileFailure(callerOfThisEntry(), refused.failure, connection, showsError ? &error : nullptr);
}

// Connects the file under the unit; opens it for writing too unless the run
// only reads it. Always inlined, so that a refusal's traceback begins at the
// routine that opens the source or the target.
[[gnu::always_inline]] inline void connect(FileConnection& connection, int unit, std::string_view fixedName,
                                           bool onlyRead) {
  connection.unit = unit;
  connection.name = platform::fullPathName(fixedName, connection.nameBuffer);

  const char* const name = connection.nameBuffer.data();
  const platform::OpenOutcome outcome =
      onlyRead ? platform::openOrCreateForReading(name) : platform::openOrCreate(name);
  connection.readOnly = outcome.readOnly;
  if (outcome.refusal != platform::OpenRefusal::None) reportRefusedOpen(connection, outcome);
  connection.file = outcome.file;
  connection.open.store(true);
}

}  // namespace

SourceFile& openSourceFile() {
  assert(!source.open.load() && !target.open.load());
  diag::settleBusyMarks();
  connect(source, kSourceUnit, kSourceFileName, true);
  return source;
}

TargetFile& openTargetFile() {
  assert(source.open.load() && !target.open.load());
  connect(target, kTargetUnit, kTargetFileName, false);
  return target;
}

void closeAllFiles() {
  if (filesClosed.exchange(true)) return;
  diag::MarkTakeover takeover;
  for (const Release& release : kReleases) {
    FileConnection& connection = *release.connection;
    if (!connection.open.load()) continue;
    // A read or write still in progress keeps its file until the process ends.
    if (!takeover.take(connection.busy, release.inProgress)) continue;
    connection.open.store(false);
    if (platform::closeFile(connection.file) != 0) {
      diag::endWithFailure(diag::codes::kCloseError, connection.unit, connection.name);
    }
  }
}

void reportFileFailure(const diag::Failure& failure, FileConnection& connection) {
  endWithFileFailure(callerOfThisEntry(), failure, connection, nullptr);
}

void reportFileFailure(const diag::Failure& failure, FileConnection& connection, SystemError error) {
  endWithFileFailure(callerOfThisEntry(), failure, connection, &error);
}

void reportFileFailure(const diag::Failure& failure, FileConnection& connection, diag::FailureSite site) {
  endWithFileFailure(site, failure, connection, nullptr);
}

}  // namespace zeph::convert
