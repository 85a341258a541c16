#include "platform/standard_error.h"

#include <windows.h>

#include <cstddef>

#include "platform/win32/standard_error_handle.h"

namespace zeph::platform {
namespace {

// Standard error as the process was given it, looked at once, while the C++
// run-time starts the program: before main, so before the run opens any
// file. A handle that names no stream is kept as none, and diagnostics go
// nowhere: a file that the run opens later under that same value never
// receives one. Until it is set it is null, which also means nowhere.
const HANDLE standardError = usableStandardError(GetStdHandle(STD_ERROR_HANDLE));

// Room for the usual diagnostic, a message line and a traceback of at most
// twenty frames (about 2 KiB with the CRs added), four times over, so that
// it leaves in one write. Not for every diagnostic: the longest may be
// 16,383 bytes before its CRs, and a text longer than the block leaves in
// several writes, one block at a time.
constexpr std::size_t kWriteBlock = 8192;

// Hands the bytes over, continuing a short write; on a refusal there is
// nowhere left to tell anyone, so the rest is dropped.
void writeAll(const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(standardError, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return;
    bytes += written;
    count -= written;
  }
}

}  // namespace

HANDLE usableStandardError(HANDLE given) {
  if (given == nullptr || given == INVALID_HANDLE_VALUE) return nullptr;
  // A value that is not open, and an object that is no stream (an event, a
  // key), have no file type.
  if (GetFileType(given) == FILE_TYPE_UNKNOWN) return nullptr;
  return given;
}

void writeStandardError(std::string_view text) {
  if (standardError == nullptr) return;
  // Standard error is a text stream: every LF goes out as CR LF, even after
  // a CR, which gives a message line its CR CR LF (see the header).
  char block[kWriteBlock];
  std::size_t used = 0;
  for (const char byte : text) {
    if (used + 2 > sizeof block) {
      writeAll(block, used);
      used = 0;
    }
    if (byte == '\n') block[used++] = '\r';
    block[used++] = byte;
  }
  writeAll(block, used);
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
