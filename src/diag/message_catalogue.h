// The texts of every diagnostic the program can show, by exact code.
#pragma once

#include <string_view>

#include "diag/condition_code.h"

namespace zeph::diag {

// The printf-style template for the code, ending in CR LF. Placeholders: %d
// for the unit number, %s for a file name or an event name.
std::string_view messageTemplate(ConditionCode code);

// The word that opens a message line of this severity.
std::string_view severityWord(Severity severity);

}  // namespace zeph::diag
