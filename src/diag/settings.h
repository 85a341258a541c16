// Switches the user sets in the environment, such as FOR_DISABLE_STACK_TRACE
// and ZEPH2MORVA_LOCATE: all read by one rule.
#pragma once

#include <optional>
#include <string_view>

namespace zeph::diag {

// A true setting: a non-empty value beginning with T, t, Y or y, or made only
// of decimal digits that are not all zero.
bool isTrueSetting(std::optional<std::string_view> value);

// Whether the environment variable is set to a true setting.
bool settingIsTrue(const char* variableName);

}  // namespace zeph::diag
