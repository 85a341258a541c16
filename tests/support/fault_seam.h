// Runs of the test build of the converter, zeph2morva_faulty, whose platform
// calls refuse as the test chooses (tests/seam/fault_plan.h): the same
// program as the shipped one but for that seam, on Linux and on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_converter.h"
#include "support/system_errors.h"

namespace zeph::testing {

// One refused call: the `at`-th call of the kind ("open", "full-name",
// "read", "write", "cut", "close", "memory", "thread", "stack-walk",
// "standard-error"), and every later one too when `andLater`.
struct SeamFault {
  std::string_view call;
  int at = 1;
  bool andLater = false;
  std::optional<SystemError> error;  // none for a kind that reports no error
};

inline SeamFault refuse(std::string_view call, int at, std::optional<SystemError> error = std::nullopt) {
  return {call, at, false, error};
}
inline SeamFault refuseFrom(std::string_view call, int at, std::optional<SystemError> error = std::nullopt) {
  return {call, at, true, error};
}

std::string faultyConverterPath();

// Options for a run of the test build with the given refusals.
RunOptions withSeamFaults(const std::vector<SeamFault>& faults);

}  // namespace zeph::testing
