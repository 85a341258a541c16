// Runs of the converter with the test-only fault library preloaded: left for
// the console-event tests alone, until they take the fault seam of the test
// build (fault_seam.h), which does all the library does.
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

// The setting that makes the `at`-th call fail with the errno value `error`
// ("at:error"), and the one that makes it and every later call fail.
std::string failing(int at, int error);
std::string failingFrom(int at, int error);

}  // namespace zeph::testing
