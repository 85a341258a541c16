#include "convert/file_connection.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "convert/open_refusal.h"
#include "diag/diagnostic.h"
#include "diag/ending.h"

namespace zeph::convert {
namespace {

// A connection built in place at start-up and never destroyed. The process
// ends only through diag's ending, never by returning from main, and up to
// its last instruction the ending may close the files (on Windows from a
// thread of the system's): nothing may be torn down under it.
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

// How the run uses a file it connects.
enum class Use { Read, ReadAndWrite };

using diag::callerOfThisEntry;

// Where every failure on a file ends: the system's text when there is one,
// then the diagnostic, and the process ends.
[[noreturn]] void endWithFileFailure(diag::FailureSite site, const diag::Failure& failure, FileConnection& connection,
                                     const SystemError* error) {
  std::array<char, platform::kLongestFullName + 1> name;
  const std::size_t nameLength = std::min(connection.name.size(), name.size());
  std::memcpy(name.data(), connection.name.data(), nameLength);
  const int unit = connection.unit;
  // An event that came first is the ending, with no line of this failure's.
  diag::beginEnding();

  if (error != nullptr) diag::showSystemError(error->code);
  diag::endWithFailure(failure, unit, {name.data(), nameLength}, site);
}

// Ends the process with the diagnostic for the reason the open was refused.
// Never inlined, so that the traceback begins at the routine that opened.
[[noreturn, gnu::noinline]] void reportRefusedOpen(FileConnection& connection, const platform::OpenOutcome& outcome) {
  const RefusalDiagnostic refused = diagnosticForRefusal(outcome.refusal);
  const SystemError error{outcome.systemError};
  const bool showsError = refused.systemText == SystemText::Shown && error.code != 0;
  endWithFileFailure(callerOfThisEntry(), refused.failure, connection, showsError ? &error : nullptr);
}

// Connects the file under the unit, for its use, and hands it to the ending
// to close. Always inlined, so that a refusal's traceback begins at the
// routine that opens the source or the target.
[[gnu::always_inline]] inline void connect(FileConnection& connection, diag::HeldFile role, int unit,
                                           std::string_view fixedName, Use use) {
  connection.unit = unit;
  connection.name = platform::fullPathName(fixedName, connection.nameBuffer);

  const char* const name = connection.nameBuffer.data();
  const platform::OpenOutcome outcome =
      use == Use::Read ? platform::openOrCreateForReading(name) : platform::openOrCreate(name);
  connection.readOnly = outcome.readOnly;
  if (outcome.refusal != platform::OpenRefusal::None) reportRefusedOpen(connection, outcome);
  connection.file = outcome.file;
  connection.open = true;
  diag::holdFile(role, connection.file, unit, connection.name);
}

}  // namespace

SourceFile& openSourceFile() {
  assert(!source.open && !target.open);
  connect(source, diag::HeldFile::Source, kSourceUnit, kSourceFileName, Use::Read);
  return source;
}

TargetFile& openTargetFile() {
  assert(source.open && !target.open);
  connect(target, diag::HeldFile::Target, kTargetUnit, kTargetFileName, Use::ReadAndWrite);
  return target;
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
