// The command line: ignored, except for a lone --help, -h or --version.
#pragma once

#include <string_view>

namespace zeph::cli {

enum class Request { Convert, Usage, Version };

// What the arguments (argv[1] onwards) ask for. Only a single argument that
// is exactly --help, -h or --version asks for anything but the conversion.
Request requestOf(int argc, const char* const* argv);

std::string_view usageText();
std::string_view versionText();

// Prints the usage or the version on standard output and returns the exit
// status: 0, or 1 when standard output refused the text (closed, or a pipe
// nobody reads). Opens no file and writes nothing else.
int answer(Request request);

}  // namespace zeph::cli
