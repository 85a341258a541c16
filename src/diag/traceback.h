// The traceback block that follows the message line of a severe diagnostic:
// a heading and one line per call frame, innermost first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "diag/text_builder.h"
#include "platform/stack_walk.h"

namespace zeph::diag {

inline constexpr std::size_t kMostTracebackFrames = 20;

// Where a failure was met: the address that the routine which met it is to
// return to, once the failure entry it called is done. That is the program
// counter of the routine's own frame in a walk, so the traceback begins
// there and leaves out the frames of the diagnostic machinery, whatever
// they are called and however many there are.
struct FailureSite {
  std::uintptr_t returnAddress = 0;
};

// The site of the routine that called the failure entry this is written in.
// Always inlined, so that it reads the entry's own return address; the entry
// itself is never inlined ([[gnu::noinline]]), or the address would be its
// caller's caller's.
[[gnu::always_inline]] inline FailureSite callerOfThisEntry() {
  return {reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
}

// The frames of a walk from the one at the site outwards: the whole walk
// when the site is not among them, so that nothing is hidden by a walker
// that went astray.
std::span<const platform::StackFrame> framesFromSite(std::span<const platform::StackFrame> walked,
                                                     FailureSite site);

// The block for a walk of the stack; nothing when there was no walk.
void addTraceback(TextBuilder& block, const std::optional<platform::StackWalk>& walk,
                  std::span<const platform::StackFrame> frames);

// Walks the caller's stack and adds its block, from the failure's site
// outwards; nothing when FOR_DISABLE_STACK_TRACE is a true setting or the
// stack cannot be walked.
void addTracebackFromSite(TextBuilder& block, FailureSite site);

}  // namespace zeph::diag
