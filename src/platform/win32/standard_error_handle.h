// Which handle the Windows program writes its diagnostics to.
#pragma once

#include <windows.h>

namespace zeph::platform {

// `given` when it names a stream that takes bytes (a file, a pipe, a
// character device such as the console or NUL); null when it names none:
// no handle, INVALID_HANDLE_VALUE, a value that is not open, or an object
// that is no stream.
HANDLE usableStandardError(HANDLE given);

}  // namespace zeph::platform
