// Reading the source file one line at a time.
#pragma once

#include <string_view>

#include "convert/file_connection.h"
#include "formats/records.h"

namespace zeph::convert {

// Reads the next line of the source into the record. False at the end of
// the file (or at a line that is only control-Z); every failure ends the
// process inside the call.
bool readSourceLine(FileConnection& source, formats::SourceRecord& record);

// Ends the process with the input conversion error for the line just read
// from the source. When ZEPH2MORVA_LOCATE asks for it, a line telling the
// line's number and the unreadable field's columns and text goes first.
// The traceback begins at the caller, the routine that read the line.
[[noreturn, gnu::noinline]] void reportUnreadableField(FileConnection& source, std::string_view line);

}  // namespace zeph::convert
