#include "platform/standard_output.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace zeph::platform {

int writeStandardOutput(std::string_view text) {
  // A text stream, as a console program's output is: every LF goes out as CR LF.
  const int standardOutput = 1;
  _setmode(standardOutput, _O_TEXT);
  while (!text.empty()) {
    const int written = _write(standardOutput, text.data(), static_cast<unsigned int>(text.size()));
    if (written < 0) return errno;
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace zeph::platform
