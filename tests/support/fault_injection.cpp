#include "support/fault_injection.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace zeph::testing {

RunOptions withFaults(std::vector<std::pair<std::string, std::string>> faults) {
#if defined(__SANITIZE_ADDRESS__)
  // The fault library must come before the address sanitizer's runtime to
  // see the converter's allocations; the runtime is told to accept that.
  static const bool orderAccepted = [] {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string combined = options != nullptr ? std::string(options) + ":" : std::string();
    combined += "verify_asan_link_order=0";
    return setenv("ASAN_OPTIONS", combined.c_str(), 1) == 0;
  }();
  EXPECT_TRUE(orderAccepted);
#endif
  RunOptions options;
  options.preload = {faultLibraryPath()};
  options.environment = std::move(faults);
  return options;
}

std::string refusal(std::string_view calls, int error) { return std::string(calls) + ":" + std::to_string(error); }

}  // namespace zeph::testing
