/*
 * Wraps getenv, telling an unset variable from an empty one.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace zeph::platform {

std::optional<std::string_view> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Borrows the environment's own storage, so a later setenv can invalidate it.
  return std::string_view(value);
}

}  // namespace zeph::platform
