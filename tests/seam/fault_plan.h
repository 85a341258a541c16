// Which platform calls the test build of the program refuses, as the test
// that starts it chose in the environment:
//
//   ZEPH_SEAM_FAULTS=KIND:N:ERROR[,KIND:N:ERROR...]
//
// refuses the N-th call of KIND with the system error code ERROR (an errno
// value on Linux, a Windows error code on Windows); "N+" refuses the N-th
// call and every later one. KIND is one of the names in kCallNames. A call
// that has no system error to report (a full name, memory, a thread, a stack
// walk, a write to standard error) takes no ERROR. A setting the seam cannot
// read ends the run at once with kUnreadableSetting, so that a mistyped test
// fails instead of passing for want of a fault.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zeph::seam {

enum class Call {
  Open,           // openOrCreate, openOrCreateForReading; a read-only retry is an open too
  FullName,       // fullPathName: the fixed name serves
  Read,           // readBlock
  Write,          // writeBytes
  Cut,            // truncateAt
  Close,          // closeFile: the file is released all the same
  Memory,         // takeMemory
  Thread,         // startConsoleEvents
  StackWalk,      // walkStack: no frames to show
  StandardError,  // writeStandardError: the text goes nowhere
};

struct CallName {
  Call call;
  std::string_view name;
  bool reportsSystemError;
};

inline constexpr std::array<CallName, 10> kCallNames = {{
    {Call::Open, "open", true},
    {Call::FullName, "full-name", false},
    {Call::Read, "read", true},
    {Call::Write, "write", true},
    {Call::Cut, "cut", true},
    {Call::Close, "close", true},
    {Call::Memory, "memory", false},
    {Call::Thread, "thread", false},
    {Call::StackWalk, "stack-walk", false},
    {Call::StandardError, "standard-error", false},
}};

inline constexpr std::uint32_t kUnreadableSetting = 125;

// Counts this call of its kind; the system error code to refuse it with
// when it is a chosen one (0 for a kind that reports none), else nothing.
std::optional<int> refusal(Call call);

}  // namespace zeph::seam
