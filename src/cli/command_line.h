// The command line: none runs the conversion; a lone --help, -h, --version,
// --check, --dry-run or -n asks for something else; any other list is
// refused before any file is touched.
#pragma once

#include <string_view>

namespace zeph::cli {

enum class Request { Convert, Usage, Version, Check, Refused };

struct CommandLine {
  Request request = Request::Convert;
  // For a refused list: the first argument not understood where it stands.
  std::string_view refusedArgument;
};

// What the arguments (argv[1] onwards) ask for. Of a refused list, the
// argument named is the first that is none of the known words; where every
// one is a known word (--help --version), the second, since a known word is
// understood only alone.
CommandLine commandLineOf(int argc, const char* const* argv);

std::string_view usageText();
std::string_view versionText();

// The exit status of a refused argument list; no other ending uses it.
inline constexpr int kArgumentRefused = 3;
// The exit status when standard output refuses the text of --help,
// --version or the check's report.
inline constexpr int kOutputRefused = 4;

// Prints the usage or the version on standard output and returns the exit
// status: 0, or kOutputRefused when standard output refused the text.
// Opens no file.
int answer(Request request);

// Tells standard error that the argument is not understood and returns
// kArgumentRefused. Opens no file.
int refuse(std::string_view argument);

// Tells standard error, in one line, that standard output refused the text
// with the system's error code; nothing when its reader has gone (a pipe
// into `head` that has read enough), which is no news to whoever stopped
// reading. Returns kOutputRefused.
int outputRefused(int systemError);

}  // namespace zeph::cli
