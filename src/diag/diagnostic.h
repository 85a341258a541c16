// Diagnostics on standard error: the message line of a condition code and the
// system-error line that may come before it.
#pragma once

#include <string_view>

#include "diag/condition_code.h"
#include "diag/text_builder.h"
#include "diag/traceback.h"

namespace zeph::diag {

// The longest diagnostic text, message line and traceback together.
inline constexpr std::size_t kLongestDiagnostic = 16383;

// "%s (%i): %s" with the severity word, the message number and the
// catalogue text filled with the unit (%d) and the name (%s), CR LF ended.
void addMessageLine(TextBuilder& text, const Diagnostic& diagnostic, int unit, std::string_view name);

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
