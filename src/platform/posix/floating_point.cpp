// The floating-point status and exception masks, set through the
// processor's own control registers where the compiler reaches them: the C
// library keeps its floating-point environment functions in the
// mathematics library, which the program would otherwise load for these two
// steps alone. Another processor takes those functions.
#include "platform/process.h"

#include <cstdint>

#if !defined(__x86_64__) && !defined(__aarch64__) && !defined(__s390x__)
#define ZEPH_FLOATING_POINT_FROM_LIBRARY 1
#include <cfenv>
#endif

namespace zeph::platform {
namespace {

#if defined(__x86_64__)
// Both units a program may compute with. SSE: MXCSR holds the six status
// flags in bits 0-5 and their masks in bits 7-12, a set bit masking. x87:
// the control word holds the same six masks in bits 0-5; its status flags
// are cleared by one instruction, which raises nothing pending.
constexpr std::uint32_t kSseFlags = 0x003F;
constexpr std::uint32_t kSseMasks = 0x1F80;
constexpr std::uint16_t kX87Masks = 0x003F;

void quietUnits() {
  __builtin_ia32_ldmxcsr((__builtin_ia32_stmxcsr() & ~kSseFlags) | kSseMasks);
  std::uint16_t control = 0;
  asm volatile("fnclex\n\tfnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>(control | kX87Masks);
  asm volatile("fldcw %0" : : "m"(control));
}
#elif defined(__aarch64__)
// FPSR holds the cumulative flags (bits 0-4 and 7, the denormal input);
// FPCR the trap enables (bits 8-12 and 15), a clear bit masking.
constexpr std::uint64_t kStatusFlags = 0x9F;
constexpr std::uint64_t kTrapEnables = 0x9F00;

void quietUnits() {
  __builtin_aarch64_set_fpsr64(__builtin_aarch64_get_fpsr64() & ~kStatusFlags);
  __builtin_aarch64_set_fpcr64(__builtin_aarch64_get_fpcr64() & ~kTrapEnables);
}
#elif defined(__s390x__)
// The floating-point control register: the five exception masks in its top
// byte (a set bit lets the exception interrupt), the five flags in the
// byte below, and the code of the last exception in the third byte.
constexpr std::uint32_t kMasks = 0xF8000000;
constexpr std::uint32_t kFlags = 0x00F80000;
constexpr std::uint32_t kExceptionCode = 0x0000FF00;

void quietUnits() { __builtin_s390_sfpc(__builtin_s390_efpc() & ~(kMasks | kFlags | kExceptionCode)); }
#endif

}  // namespace

void quietFloatingPoint() {
#if defined(ZEPH_FLOATING_POINT_FROM_LIBRARY)
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
#else
  quietUnits();
#endif
}

}  // namespace zeph::platform
