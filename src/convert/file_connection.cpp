#include "convert/file_connection.h"

#include <cassert>

#include "diag/diagnostic.h"
#include "diag/termination.h"
#include "platform/process.h"

namespace zeph::convert {
namespace {

SourceFile source;
TargetFile target;
// The connections in the order they are opened and released, which is also
// increasing unit order.
constexpr std::array<FileConnection*, 2> kConnections = {&source, &target};
std::atomic<bool> filesClosed{false};

// Connects the file under the unit; opens it for writing too unless the run
// only reads it.
void connect(FileConnection& connection, int unit, std::string_view fixedName, bool onlyRead) {
  connection.unit = unit;
  connection.name = platform::fullPathName(fixedName, connection.nameBuffer);

  const char* const name = connection.nameBuffer.data();
  const platform::OpenOutcome outcome =
      onlyRead ? platform::openOrCreateForReading(name) : platform::openOrCreate(name);
  connection.readOnly = outcome.readOnly;
  if (outcome.refusal != platform::OpenRefusal::None) {
    reportFileFailure(diagnosticForRefusal(outcome.refusal), connection,
                      showsSystemText(outcome.refusal) ? outcome.systemError : 0, true);
  }
  connection.file = outcome.file;
  connection.open.store(true);
}

}  // namespace

diag::ConditionCode diagnosticForRefusal(platform::OpenRefusal refusal) {
  using platform::OpenRefusal;
  switch (refusal) {
    case OpenRefusal::NotFound:
      return diag::codes::kFileNotFound;
    case OpenRefusal::AccessDenied:
      return diag::codes::kPermissionDenied;
    case OpenRefusal::NoDevice:
      return diag::codes::kNoSuchDevice;
    case OpenRefusal::AlreadyExists:
      return diag::codes::kCannotOverwrite;
    case OpenRefusal::BadName:
      return diag::codes::kBadFileName;
    case OpenRefusal::NoMemory:
      return diag::codes::kNoMemory;
    case OpenRefusal::TooManyOpen:
    case OpenRefusal::Other:
    case OpenRefusal::None:
      break;
  }
  return diag::codes::kOpenFailure;
}

bool showsSystemText(platform::OpenRefusal refusal) { return refusal == platform::OpenRefusal::Other; }

BusyHold::BusyHold(FileConnection& connection) : connection_(connection) {
  if (connection_.busy.test_and_set()) platform::parkThread();
  if (diag::endingBegun() && !diag::claimEnding()) {
    connection_.busy.clear();
    platform::parkThread();
  }
}

SourceFile& openSourceFile() {
  assert(!source.open.load() && !target.open.load());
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
  for (FileConnection* const file : kConnections) {
    FileConnection& connection = *file;
    if (!connection.open.load()) continue;
    // A read or write in progress keeps its file until the process ends.
    if (connection.busy.test_and_set()) continue;
    connection.open.store(false);
    if (platform::closeFile(connection.file) != 0) {
      diag::issueDiagnostic(diag::codes::kCloseError, connection.unit, connection.name);
    }
  }
}

void reportFileFailure(diag::ConditionCode code, FileConnection& connection, int systemError, bool whileOpening) {
  if (!diag::claimEnding()) platform::parkThread();
  std::array<char, platform::kLongestFullName + 1> name;
  const std::size_t nameLength = connection.name.copy(name.data(), name.size());
  const int unit = connection.unit;
  connection.busy.clear();

  if (systemError != 0) diag::showSystemError(systemError);
  if (whileOpening && connection.open.exchange(false)) platform::closeFile(connection.file);
  diag::issueDiagnostic(code, unit, {name.data(), nameLength});
  diag::endAfterSevere(code);
}

}  // namespace zeph::convert
