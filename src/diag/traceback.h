// The traceback block that follows the message line of a severe diagnostic:
// a heading and one line per call frame, innermost first.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/stack_walk.h"

namespace zeph::diag {

inline constexpr std::size_t kMostTracebackFrames = 20;

// The block for a walk of the stack, within `into`; returns its length, 0
// when there was no walk.
std::size_t formatTraceback(const std::optional<platform::StackWalk>& walk,
                            std::span<const platform::StackFrame> frames, std::span<char> into);

// Walks the caller's stack and writes its block into `into`, leaving out the
// frames of the diagnostic machinery itself; 0 when FOR_DISABLE_STACK_TRACE
// is a true setting or the stack cannot be walked.
std::size_t appendTraceback(std::span<char> into);

}  // namespace zeph::diag
