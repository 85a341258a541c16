// Diagnostics on standard error: the message line of a condition code and the
// system-error line that may come before it.
#pragma once

#include <string>
#include <string_view>

#include "diag/condition_code.h"
#include "diag/traceback.h"

namespace zeph::diag {

// The longest diagnostic text, message line and traceback together.
inline constexpr std::size_t kLongestDiagnostic = 16383;

// "%s (%i): %s" with the severity word, the message number and the
// catalogue text filled with the unit (%d) and the name (%s), CR LF ended.
// Written into `out` when it is given; its length is returned either way.
std::size_t buildMessageLine(const Diagnostic& diagnostic, int unit, std::string_view name, char* out);

// The same line as a string. Defined here, so that only a caller that wants
// a string (the tests) brings in the C++ library's strings and allocation:
// the program itself never allocates through operator new, and so links
// none of the C++ library's exception machinery (see CMakeLists.txt).
inline std::string messageLine(const Diagnostic& diagnostic, int unit, std::string_view name) {
  std::string line(buildMessageLine(diagnostic, unit, name, nullptr), '\0');
  buildMessageLine(diagnostic, unit, name, line.data());
  return line;
}

// Shows the failure's message line and the traceback block after it in one
// write, then ends the process with the failure's code as status, once the
// files are released. The traceback begins at the routine that called this.
// An event recorded before it ends the process as that event instead.
[[noreturn, gnu::noinline]] void endWithFailure(const Failure& failure, int unit, std::string_view name);

// The same, for a failure entry of its own that has taken its caller's site.
[[noreturn]] void endWithFailure(const Failure& failure, int unit, std::string_view name, FailureSite site);

// Shows the notice's message line in one write, and returns.
void showNotice(const Notice& notice, int unit, std::string_view name);

// Shows "forrtl: <the system's text>" for a system error code, in one write.
void showSystemError(int systemError);

}  // namespace zeph::diag
