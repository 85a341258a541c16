#include "platform/standard_error.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace zeph::platform {

void writeStandardError(std::string_view text) {
  // The C library's standard error in text mode turns every LF into CR LF.
  static const int standardError = [] {
    const int descriptor = 2;
    _setmode(descriptor, _O_TEXT);
    return descriptor;
  }();
  // One write; if it fails there is nowhere left to tell anyone.
  _write(standardError, text.data(), static_cast<unsigned int>(text.size()));
}

std::optional<std::string_view> systemErrorText(int code) {
  // Kept per thread, so the text stays valid while its line is written.
  thread_local char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  if (length == 0) return std::nullopt;
  // The system's texts end in CR LF, which the line brings itself.
  if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
  return std::string_view(text, length);
}

}  // namespace zeph::platform
