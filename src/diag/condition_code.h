// A condition code names one diagnostic: its severity in bits 31-30 and its
// message number in bits 15-0. A severe code is also the exit status.
#pragma once

#include <cstdint>

namespace zeph::diag {

enum class Severity : std::uint32_t { Success = 0, Info = 1, Error = 2, Severe = 3 };

using ConditionCode = std::uint32_t;

constexpr ConditionCode makeCode(Severity severity, std::uint16_t number) {
  return (static_cast<std::uint32_t>(severity) << 30) | number;
}
constexpr Severity severityOf(ConditionCode code) { return static_cast<Severity>(code >> 30); }
constexpr int messageNumberOf(ConditionCode code) { return static_cast<int>(code & 0xFFFFu); }

namespace codes {
inline constexpr ConditionCode kPermissionDenied = makeCode(Severity::Severe, 9);
inline constexpr ConditionCode kCannotOverwrite = makeCode(Severity::Severe, 10);
inline constexpr ConditionCode kRecordTooLong = makeCode(Severity::Severe, 22);
inline constexpr ConditionCode kCloseError = makeCode(Severity::Severe, 28);
inline constexpr ConditionCode kFileNotFound = makeCode(Severity::Severe, 29);
inline constexpr ConditionCode kOpenFailure = makeCode(Severity::Severe, 30);
inline constexpr ConditionCode kWriteError = makeCode(Severity::Severe, 38);
inline constexpr ConditionCode kReadError = makeCode(Severity::Severe, 39);
inline constexpr ConditionCode kNoMemory = makeCode(Severity::Severe, 41);
inline constexpr ConditionCode kNoSuchDevice = makeCode(Severity::Severe, 42);
inline constexpr ConditionCode kBadFileName = makeCode(Severity::Severe, 43);
inline constexpr ConditionCode kWriteToReadOnly = makeCode(Severity::Severe, 47);
inline constexpr ConditionCode kInputConversion = makeCode(Severity::Severe, 64);
inline constexpr ConditionCode kConsoleEvent = makeCode(Severity::Error, 200);
}  // namespace codes

static_assert(codes::kInputConversion == 0xC0000040u);
static_assert(codes::kConsoleEvent == 0x800000C8u);

}  // namespace zeph::diag
