// The call frames of the calling thread, for the traceback after a severe
// diagnostic.
#pragma once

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

struct StackWalk {
  std::size_t count = 0;     // frames filled, innermost first
  bool interrupted = false;  // a fault stopped the walk early
};

// Fills `frames` from the caller outwards, at most its size. Empty when the
// system offers no way to walk the stack. The texts stay valid until the
// next walk on the same thread.
std::optional<StackWalk> walkStack(std::span<StackFrame> frames);

}  // namespace zeph::platform
