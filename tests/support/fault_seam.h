// Runs of the test build of the converter, zeph2morva_faulty: the shipped
// program's objects with the fault seam in front of their system calls
// (tests/seam/fault_plan.h), on Linux and on Windows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_converter.h"
#include "support/system_errors.h"

namespace zeph::testing {

// One entry of the seam's plan, "KIND:N[+][:VALUE]".
struct SeamFault {
  std::string entry;
};

// The `at`-th call of the kind ("open", "full-name", "read", "write", "cut",
// "close", "memory", "console-events", "stack-walk", "standard-error") refused, with
// the system error for a kind that reports one; from `at` on, every later
// call too.
SeamFault refuse(std::string_view call, int at, std::optional<SystemError> error = std::nullopt);
SeamFault refuseFrom(std::string_view call, int at, std::optional<SystemError> error = std::nullopt);
// The `at`-th write to a file takes only its first `bytes` bytes.
SeamFault shortWrite(int at, std::size_t bytes);
// Every allocation of exactly `bytes` bytes refused.
SeamFault refuseMemoryOf(std::size_t bytes);

// The `at`-th call of the kind ("hold-write", "hold-cut") held in progress
// until a console event breaks it off, its file then taking nothing for
// `milliseconds`; after that the call is finished, or, with an error, the
// first write or cut tried is refused with it.
SeamFault hold(std::string_view call, int at, long milliseconds, std::optional<SystemError> error = std::nullopt);

std::string faultyConverterPath();

// Options for a run of the test build with the given plan.
RunOptions withSeamFaults(const std::vector<SeamFault>& faults);

// Asks the seam of the run for its notes, into `file` (ZEPH_SEAM_NOTES).
void takeSeamNotes(RunOptions& options, const std::filesystem::path& file);

// What the notes say of one kind of call ("standard-error", "close", ...),
// one entry a line, in their order; empty when there are none.
std::string seamNotesOf(const std::filesystem::path& file, std::string_view kind);

}  // namespace zeph::testing
