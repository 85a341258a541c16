#include "platform/process.h"

#include <cfenv>
#include <unistd.h>

namespace zeph::platform {

void quietFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
}

void endProcess(std::uint32_t status) { _exit(static_cast<int>(status)); }

void parkThread() {
  for (;;) pause();
}

}  // namespace zeph::platform
