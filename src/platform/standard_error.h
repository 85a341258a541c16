// Standard error as a text stream, and the system's texts for error codes.
#pragma once

#include <optional>
#include <string_view>

namespace zeph::platform {

// Hands the text to standard error in one write. The stream is a text
// stream: every LF goes out as CR LF, also one that a CR already precedes.
// The catalogue's texts end in CR LF, so a message line goes out ending in
// CR CR LF, and a traceback line, ended by LF alone, in CR LF. Both are the
// bytes the diagnostics must have: neither the translation nor the texts'
// own CR is to be dropped.
void writeStandardError(std::string_view text);

// The system's own text for an error code, if it has one.
std::optional<std::string_view> systemErrorText(int code);

}  // namespace zeph::platform
