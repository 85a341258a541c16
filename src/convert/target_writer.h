// Writing the target file one line at a time.
#pragma once

#include "convert/file_connection.h"

namespace zeph::convert {

// Writes the line laid out in target.line as one 68-byte line; the line is in
// the file when the call returns. The first line written ends the file right
// after itself. Every failure ends the process inside the call, and so does
// an event recorded by the time the line is whole. Never
// inlined, in any build: the traceback of a refused write or cut begins here.
[[gnu::noinline]] void writeTargetLine(TargetFile& target);

}  // namespace zeph::convert
