// Reading the source file one line at a time.
#pragma once

#include "convert/file_connection.h"
#include "formats/records.h"

namespace zeph::convert {

// Reads the next line of the source into the record. False at the end of
// the file (or at a line that is only control-Z); every failure ends the
// process inside the call.
bool readSourceLine(FileConnection& source, formats::SourceRecord& record);

}  // namespace zeph::convert
