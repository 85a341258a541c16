// The process environment.
#pragma once

#include <optional>
#include <string_view>

namespace zeph::platform {

// The variable's value, or nothing when it is not set.
std::optional<std::string_view> environmentValue(const char* name);

}  // namespace zeph::platform
