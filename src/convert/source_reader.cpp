#include "convert/source_reader.h"

#include "convert/record_mapping.h"
#include "diag/source_location.h"
#include "diag/ending.h"
#include "formats/source_line.h"

namespace zeph::convert {
std::optional<std::string_view> readUntilLine(SourceFile& source) {
  formats::LineBuffer& pending = source.pending;
  for (;;) {
    if (source.endOfFileRead) {
      // A last line without a line feed is a line all the same.
      const std::string_view rest = pending.takeRest();
      if (rest.empty()) return std::nullopt;
      return rest;
    }
    // The block is taken once, at the first read; it never grows after.
    if (pending.makeRoom() == formats::LineBuffer::Room::NoMemory) {
      reportFileFailure(diag::codes::kNoMemory, source);
    }
    const std::span<char> room = pending.freeSpace();
    const platform::ReadOutcome read = platform::readBlock(source.file, room.data(), room.size());
    // A safe point, before the read's outcome is looked at: an event ends
    // the run here, however many lines are dropped or long before the next
    // target line.
    diag::endHereIfAnEventCame();
    if (read.systemError != 0) reportFileFailure(diag::codes::kReadError, source, SystemError{read.systemError});
    if (read.count == 0) source.endOfFileRead = true;
    pending.commit(read.count);
    if (const auto line = pending.takeLine()) return line;
  }
}

void reportUnreadableField(SourceFile& source, std::string_view line) {
  const diag::FailureSite site = diag::callerOfThisEntry();
  // An event that came first is the ending, with no line of this failure's.
  diag::beginEnding();
  if (diag::locationRequested()) {
    if (const auto field = formats::locateUnreadableField(line)) {
      diag::showSourceLocation(source.linesRead, field->firstColumn, field->lastColumn(), field->text());
    }
  }
  reportFileFailure(diag::codes::kInputConversion, source, site);
}

LineRead readSourceLine(SourceFile& source, formats::SourceRecord& record) {
  if (source.atEnd) return LineRead::EndOfFile;
  for (;;) {
    std::optional<std::string_view> line = source.pending.takeLine();
    if (!line) line = readUntilLine(source);
    if (line) *line = withoutCarriageReturn(*line);
    if (!line || endsTheFile(*line)) {
      source.atEnd = true;
      return LineRead::EndOfFile;
    }
    ++source.linesRead;
    // Every member is set by a line that reads, so the record is not cleared
    // first; a line that does not read ends the run.
    if (!formats::readSourceFields(*line, record)) reportUnreadableField(source, *line);
    if (!isDropped(record)) return LineRead::Kept;
  }
}

}  // namespace zeph::convert
