// Standard output, which only the answers to --help and --version use.
#pragma once

#include <string_view>

namespace zeph::platform {

// Writes all of the text to standard output, continuing a short write; 0 or
// the system's error code for the write that was refused.
int writeStandardOutput(std::string_view text);

}  // namespace zeph::platform
