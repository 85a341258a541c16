// The call frames of the calling thread, for the traceback after a severe
// diagnostic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zeph::platform {

struct StackFrame {
  std::uintptr_t programCounter = 0;
  std::string_view image;    // file name and extension of the module, or empty
  std::string_view routine;  // the routine's name, or empty
};

// The most frames one walk looks at; a traceback shows fewer still.
inline constexpr std::size_t kMostStackFrames = 64;

// A walk has no way to report a fault part of the way out: glibc's walker
// gives no such report, and a fault inside it ends the process; the Windows
// walker reads the stack through the system's own reads, which fail rather
// than fault, and it tells a failed step by the same FALSE as the end of the
// stack. So a walk simply ends where it can go no further.
struct StackWalk {
  std::size_t count = 0;  // frames filled, innermost first
};

// Fills `frames` from the caller outwards, at most its size and at most
// kMostStackFrames. Empty when the system offers no way to walk the stack.
// The texts stay valid until the next walk on the same thread. A frame's
// program counter is the address its call returns to, so the caller's frame
// carries the address that the called routine's __builtin_return_address(0)
// gives.
std::optional<StackWalk> walkStack(std::span<StackFrame> frames);

}  // namespace zeph::platform
