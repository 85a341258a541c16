// Reading the source file one line at a time.
#pragma once

#include <optional>
#include <string_view>

#include "convert/file_connection.h"
#include "formats/records.h"

namespace zeph::convert {

// What the reading of the source came to.
enum class LineRead {
  Kept,       // a line the drop rules keep: the record holds it
  EndOfFile,  // or a line that is only control-Z: no more lines
};

// A line's own bytes: a CR just before its line feed belongs to the line end.
inline std::string_view withoutCarriageReturn(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// A line that is only control-Z ends the file, whatever follows it.
inline bool endsTheFile(std::string_view line) {
  constexpr char kControlZ = 26;
  return line == std::string_view(&kControlZ, 1);
}

// Reads the source up to its next line that the drop rules keep, and
// returns with that line's record complete, or at the end of the file. The
// lines dropped on the way are read and checked in the same call. Every
// failure ends the process inside the call. Never inlined, in any build:
// the traceback of an unreadable field begins here.
[[gnu::noinline]] LineRead readSourceLine(SourceFile& source, formats::SourceRecord& record);

// The next line's bytes without their line feed (of a line longer than the
// buffer, the kept ones), or nothing at the end of the file, reading the
// source until the bytes held hold a whole line or the file ends. Called by
// readSourceLine when no whole line is held, once per block of the file; a
// routine of its own, kept out of the way of the line that is already held,
// and the first routine in the traceback of a refused read. After every
// block read it is a safe point: an event recorded by then ends the run.
[[gnu::noinline]] std::optional<std::string_view> readUntilLine(SourceFile& source);

// Ends the process with the input conversion error for the line just read
// from the source. When ZEPH2MORVA_LOCATE asks for it, a line telling the
// line's number and the unreadable field's columns and text goes first.
// The traceback begins at the caller, the routine that read the line.
[[noreturn, gnu::noinline]] void reportUnreadableField(SourceFile& source, std::string_view line);

}  // namespace zeph::convert
