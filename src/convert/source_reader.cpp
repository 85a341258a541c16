#include "convert/source_reader.h"

#include "diag/source_location.h"
#include "diag/termination.h"
#include "formats/source_line.h"

namespace zeph::convert {
namespace {

constexpr char kControlZ = 26;

// The next line's bytes without their line end, or nothing at the end of the file.
std::optional<std::string_view> nextLine(FileConnection& source) {
  formats::LineBuffer& pending = source.pending;
  for (;;) {
    if (const auto line = pending.takeLine()) return line;
    if (source.endOfFileRead) {
      // A last line without a line feed is a line all the same.
      const std::string_view rest = pending.takeRest();
      if (rest.empty()) return std::nullopt;
      return rest;
    }
    switch (pending.makeRoom()) {
      case formats::LineBuffer::Room::Ready:
        break;
      case formats::LineBuffer::Room::NoMemoryAtFirst:
        reportFileFailure(diag::codes::kNoMemory, source);
      case formats::LineBuffer::Room::NoMemoryToGrow:
        reportFileFailure(diag::codes::kRecordTooLong, source);
    }
    const std::span<char> room = pending.freeSpace();
    const platform::ReadOutcome read = platform::readBlock(source.file, room.data(), room.size());
    if (read.systemError != 0) reportFileFailure(diag::codes::kReadError, source, SystemError{read.systemError});
    if (read.count == 0) source.endOfFileRead = true;
    pending.commit(read.count);
  }
}

}  // namespace

void reportUnreadableField(FileConnection& source, std::string_view line) {
  const diag::FailureSite site = diag::callerOfThisEntry();
  diag::claimEndingOrPark();
  if (diag::locationRequested()) {
    if (const auto field = formats::locateUnreadableField(line)) {
      diag::showSourceLocation(source.linesRead, field->firstColumn, field->lastColumn(), field->text());
    }
  }
  reportFileFailure(diag::codes::kInputConversion, source, site);
}

bool readSourceLine(FileConnection& source, formats::SourceRecord& record) {
  if (source.atEnd) return false;
  const BusyHold hold(source);
  std::optional<std::string_view> line = nextLine(source);
  if (line && line->ends_with('\r')) line->remove_suffix(1);
  // A line that is only control-Z ends the file, whatever follows it.
  if (!line || *line == std::string_view(&kControlZ, 1)) {
    source.atEnd = true;
    return false;
  }
  ++source.linesRead;
  record = formats::SourceRecord{};
  if (!formats::readSourceFields(*line, record)) reportUnreadableField(source, *line);
  return true;
}

}  // namespace zeph::convert
