#include "platform/process.h"

#include <windows.h>

#include <cfenv>
#include <float.h>

namespace zeph::platform {
namespace {

// The system's own status for a console program ended by control-C
// (STATUS_CONTROL_C_EXIT).
constexpr std::uint32_t kEndedByControlC = 0xC000013A;

}  // namespace

void guardStandardStreams() {
  // Nothing to do here: Windows has no signal for a refused write, so a
  // write that fails always comes back to the run as a failure.
}

void quietFloatingPoint() {
  _clearfp();
  std::feclearexcept(FE_ALL_EXCEPT);
  // Masks all five exceptions, for the x87 unit and the SSE unit alike;
  // precision and rounding stay as the system set them.
  unsigned int control = 0;
  _controlfp_s(&control, _MCW_EM, _MCW_EM);
}

void endProcess(std::uint32_t status) {
  // Nothing runs after this: no library clean-up, no other thread, so no
  // lock held by an interrupted thread can stop the end.
  TerminateProcess(GetCurrentProcess(), status);
  ExitProcess(status);
}

void endAsInterrupted() { endProcess(kEndedByControlC); }

}  // namespace zeph::platform
