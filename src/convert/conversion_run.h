// The conversion run: every line of the source to the target, then the end.
#pragma once

namespace zeph::convert {

// Converts the source file to the target file and ends the process.
[[noreturn]] void runConversion();

}  // namespace zeph::convert
