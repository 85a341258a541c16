/*
 * Looks up an environment variable and judges its text by its first letter or by its digits.
 */
#include "diag/settings.h"

#include <algorithm>

#include "platform/environment.h"

namespace zeph::diag {

bool isTrueSetting(std::optional<std::string_view> value) {
  if (!value || value->empty()) return false;
  switch (value->front()) {
    case 'T': case 't': case 'Y': case 'y':
      return true;
    default:
      break;
  }
  const bool allDigits = std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; });
  // No number is formed, so a long value cannot overflow: "0010" is true, "000" and "-1" are
  // false.
  return allDigits && value->find_first_not_of('0') != std::string_view::npos;
}

bool settingIsTrue(const char* variableName) { return isTrueSetting(platform::environmentValue(variableName)); }

}  // namespace zeph::diag
