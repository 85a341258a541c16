// Standard output, which the answers to --help and --version and the
// report of --check use.
#pragma once

#include <string_view>

namespace zeph::platform {

// Writes all of the text to standard output, continuing a short write; 0 or
// the system's error code for the write that was refused. A write that a
// recorded console event broke off gives EINTR (on Windows the event never
// reaches the writing thread), which the caller hands to the event.
int writeStandardOutput(std::string_view text);

}  // namespace zeph::platform
