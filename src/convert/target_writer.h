// Writing the target file one line at a time.
#pragma once

#include "convert/file_connection.h"
#include "formats/records.h"

namespace zeph::convert {

// Writes the record as one 68-byte line; the line is in the file when the
// call returns. The first line written ends the file right after itself.
// Every failure ends the process inside the call.
void writeTargetLine(TargetFile& target, const formats::TargetRecord& record);

}  // namespace zeph::convert
