#include "platform/standard_error.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace zeph::platform {
namespace {

// A refused write (standard error closed, its reader gone: EBADF, EPIPE,
// with SIGPIPE ignored) drops the rest of the text; the run's exit status
// still tells how it ended. EINTR never comes: every diagnostic is written
// once the ending has blocked the event signals, the only ones that run a
// handler in this process.
void writeAll(const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, count);
    if (written <= 0) return;  // nowhere left to tell anyone
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void writeStandardError(std::string_view text) {
  // Room for a whole diagnostic even if every byte were a line feed.
  constexpr std::size_t kChunk = 16384;
  char translated[2 * kChunk];
  while (!text.empty()) {
    const std::string_view piece(text.data(), std::min(text.size(), kChunk));
    std::size_t length = 0;
    // Every LF, even one after a CR: a message line ends in CR CR LF (see
    // the header).
    for (const char byte : piece) {
      if (byte == '\n') translated[length++] = '\r';
      translated[length++] = byte;
    }
    writeAll(translated, length);
    text.remove_prefix(piece.size());
  }
}

std::optional<std::string_view> systemErrorText(int code) {
  // The untranslated text, as the C locale gives it; none for unknown codes.
  const char* text = strerrordesc_np(code);
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

}  // namespace zeph::platform
