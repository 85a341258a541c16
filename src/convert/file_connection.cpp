#include "convert/file_connection.h"

#include <cassert>

#include "convert/open_refusal.h"
#include "diag/diagnostic.h"
#include "diag/termination.h"
#include "platform/process.h"

namespace zeph::convert {
namespace {

// Room for the run's two files, in the order they are opened, which is
// also increasing unit order.
std::array<FileConnection, 2> connections;
std::size_t connectionsUsed = 0;
std::atomic<bool> filesClosed{false};

using diag::callerOfThisEntry;

// Where every failure on a file ends: the system's text when there is one,
// then the diagnostic, and the process ends.
[[noreturn]] void endWithFileFailure(diag::FailureSite site, const diag::Failure& failure, FileConnection& connection,
                                     const SystemError* error) {
  diag::claimEndingOrPark();
  std::array<char, platform::kLongestFullName + 1> name;
  const std::size_t nameLength = connection.name.copy(name.data(), name.size());
  const int unit = connection.unit;
  connection.busy.clear();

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

}  // namespace

BusyHold::BusyHold(FileConnection& connection) : connection_(connection) {
  if (connection_.busy.test_and_set()) platform::parkThread();
  if (diag::endingHeldElsewhere()) {
    connection_.busy.clear();
    platform::parkThread();
  }
}

FileConnection& openLineFile(int unit, std::string_view fixedName, LineFileUse use) {
  assert(connectionsUsed < connections.size());
  FileConnection& connection = connections[connectionsUsed++];
  assert(connectionsUsed == 1 || connections[0].unit < unit);
  connection.unit = unit;
  connection.name = platform::fullPathName(fixedName, connection.nameBuffer);

  const char* const name = connection.nameBuffer.data();
  const platform::OpenOutcome outcome =
      use == LineFileUse::Read ? platform::openOrCreateForReading(name) : platform::openOrCreate(name);
  connection.readOnly = outcome.readOnly;
  if (outcome.refusal != platform::OpenRefusal::None) reportRefusedOpen(connection, outcome);
  connection.file = outcome.file;
  connection.cutPending = true;
  connection.open.store(true);
  return connection;
}

void closeAllFiles() {
  if (filesClosed.exchange(true)) return;
  // Unused slots are never open; the slots are in increasing unit order.
  for (FileConnection& connection : connections) {
    if (!connection.open.load()) continue;
    // A read or write in progress keeps its file until the process ends.
    if (connection.busy.test_and_set()) continue;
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
