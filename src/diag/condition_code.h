// A condition code names one diagnostic: its severity in bits 31-30 and its
// message number in bits 15-0. A severe code is also the exit status.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeph::diag {

enum class Severity : std::uint32_t { Success = 0, Info = 1, Error = 2, Severe = 3 };

using ConditionCode = std::uint32_t;

constexpr ConditionCode makeCode(Severity severity, std::uint16_t number) {
  return (static_cast<std::uint32_t>(severity) << 30) | number;
}
constexpr Severity severityOf(ConditionCode code) { return static_cast<Severity>(code >> 30); }
constexpr int messageNumberOf(ConditionCode code) { return static_cast<int>(code & 0xFFFFu); }

// A diagnostic of the table: its code and its catalogue text.
struct Diagnostic {
  ConditionCode code = 0;
  std::string_view text;
};

// A severe diagnostic, which ends the run, and any other, which the run
// outlives. Kept apart so that the entry that ends the process can only be
// handed the first, and the one that returns only the second.
struct Failure : Diagnostic {};
struct Notice : Diagnostic {};

template <Severity kSeverity>
constexpr auto tableDiagnostic(std::uint16_t number, std::string_view text) {
  if constexpr (kSeverity == Severity::Severe) {
    return Failure{{makeCode(kSeverity, number), text}};
  } else {
    return Notice{{makeCode(kSeverity, number), text}};
  }
}

// One constant per row of the table, such as codes::kWriteError.
namespace codes {
#define ZEPH_DIAGNOSTIC(name, severity, number, text) \
  inline constexpr auto name = tableDiagnostic<Severity::severity>(number, text);
#include "diag/diagnostic_table.def"
#undef ZEPH_DIAGNOSTIC
}  // namespace codes

static_assert(codes::kInputConversion.code == 0xC0000040u);
static_assert(codes::kConsoleEvent.code == 0x800000C8u);

}  // namespace zeph::diag
