// Diagnostics on standard error: the message line of a condition code and the
// system-error line that may come before it.
#pragma once

#include <string>
#include <string_view>

#include "diag/condition_code.h"

namespace zeph::diag {

// The longest diagnostic text, message line and traceback together.
inline constexpr std::size_t kLongestDiagnostic = 16383;

// "%s (%i): %s" with the severity word, the message number and the
// catalogue text filled with the unit (%d) and the name (%s), CR LF ended.
std::string messageLine(ConditionCode code, int unit, std::string_view name);

// Shows the message line, and for a severe code the traceback block after
// it, in one write; never ends the process.
void showDiagnostic(ConditionCode code, int unit, std::string_view name);

// Shows the diagnostic in one write. A severe code then ends the process
// and this never returns; any other code returns.
void issueDiagnostic(ConditionCode code, int unit, std::string_view name);

// Shows "forrtl: <the system's text>" for a system error code, in one write.
void showSystemError(int systemError);

}  // namespace zeph::diag
