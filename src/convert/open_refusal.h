// How a refused open ends the run.
#pragma once

#include "diag/condition_code.h"
#include "platform/files.h"

namespace zeph::convert {

// Whether the system's own text for the reason goes before the diagnostic:
// only for a reason the program has no words of its own for.
enum class SystemText { LeftOut, Shown };

struct RefusalDiagnostic {
  diag::Failure failure;
  SystemText systemText = SystemText::LeftOut;
};

// The diagnostic for each reason the system can give for refusing an open.
// A reason added to platform::OpenRefusal must get its row here, or this
// does not compile.
constexpr RefusalDiagnostic diagnosticForRefusal(platform::OpenRefusal refusal) {
  using platform::OpenRefusal;
  namespace codes = diag::codes;
  constexpr SystemText kOwnWords = SystemText::LeftOut;
  constexpr SystemText kSystemText = SystemText::Shown;
  switch (refusal) {
    case OpenRefusal::NotFound:      return {codes::kFileNotFound, kOwnWords};
    case OpenRefusal::TooManyOpen:   return {codes::kOpenFailure, kOwnWords};
    case OpenRefusal::AccessDenied:  return {codes::kPermissionDenied, kOwnWords};
    case OpenRefusal::NoDevice:      return {codes::kNoSuchDevice, kOwnWords};
    case OpenRefusal::AlreadyExists: return {codes::kCannotOverwrite, kOwnWords};
    case OpenRefusal::BadName:       return {codes::kBadFileName, kOwnWords};
    case OpenRefusal::NoMemory:      return {codes::kNoMemory, kOwnWords};
    case OpenRefusal::Other:         return {codes::kOpenFailure, kSystemText};
    case OpenRefusal::None:          break;
  }
  // Not a refusal; asked only by mistake, and answered as the plainest one.
  return {codes::kOpenFailure, kOwnWords};
}

}  // namespace zeph::convert
