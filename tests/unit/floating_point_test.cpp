// The floating-point state the conversion starts in: no status flag left
// over from before, and no exception that could stop the process.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "platform/process.h"

namespace {

using zeph::platform::quietFloatingPoint;

// Arithmetic that raises each of the five exceptions, kept from being
// worked out at compile time.
int raiseEveryExceptionByArithmetic() {
  volatile double zero = 0.0;
  volatile double one = 1.0;
  volatile double three = 3.0;
  volatile double largest = std::numeric_limits<double>::max();
  volatile double smallest = std::numeric_limits<double>::denorm_min();
  volatile double sink = 0.0;
  sink = one / zero;            // division by zero
  sink = zero / zero;           // invalid
  sink = largest * largest;     // overflow (and inexact)
  sink = smallest * smallest;   // underflow (and inexact)
  sink = one / three;           // inexact
  static_cast<void>(sink);
  return std::fetestexcept(FE_ALL_EXCEPT);
}

TEST(QuietFloatingPoint, ClearsEveryStatusFlag) {
  std::feraiseexcept(FE_ALL_EXCEPT);
  ASSERT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_ALL_EXCEPT);
  quietFloatingPoint();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(QuietFloatingPoint, LeavesArithmeticToRaiseFlagsOnly) {
  std::feclearexcept(FE_ALL_EXCEPT);
  quietFloatingPoint();
  EXPECT_EQ(raiseEveryExceptionByArithmetic(), FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__GLIBC__)
// Every exception unmasked first: should one stay unmasked, the arithmetic
// after ends this process with SIGFPE.
TEST(QuietFloatingPoint, MasksEveryException) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (feenableexcept(FE_ALL_EXCEPT) == -1) {
    GTEST_SKIP() << "this processor (or its emulator) cannot unmask floating-point exceptions";
  }
  ASSERT_EQ(fegetexcept(), FE_ALL_EXCEPT);
  quietFloatingPoint();
  EXPECT_EQ(fegetexcept(), 0);
  EXPECT_EQ(raiseEveryExceptionByArithmetic(), FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

}  // namespace
