// Runs of the converter with the test-only fault library preloaded.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_converter.h"

namespace zeph::testing {

// Options for a run with the fault library preloaded and the given
// ZEPH_FAULT_... settings (see tests/fault/interpose.cpp).
RunOptions withFaults(std::vector<std::pair<std::string, std::string>> faults);

// The setting of a ZEPH_FAULT_... refusal: which calls ("2" the second,
// "1+" the first and every one after it) are refused with which errno
// value, given by its name (EIO), not its number.
std::string refusal(std::string_view calls, int error);

// An error number the system has no text for.
inline constexpr int kErrorWithoutText = 4095;

}  // namespace zeph::testing
