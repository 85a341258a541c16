#include "diag/traceback.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "diag/settings.h"

namespace zeph::diag {
namespace {

constexpr std::string_view kUnknown = "Unknown";

class BlockWriter {
 public:
  explicit BlockWriter(std::span<char> into) : into_(into) {}

  template <typename... Values>
  void add(const char* pattern, Values... values) {
    const std::size_t room = into_.size() - length_;
    const int wanted = std::snprintf(into_.data() + length_, room, pattern, values...);
    // A block cut short by the room loses its last line whole.
    if (wanted > 0 && static_cast<std::size_t>(wanted) < room) length_ += static_cast<std::size_t>(wanted);
  }
  std::size_t length() const { return length_; }

 private:
  std::span<char> into_;
  std::size_t length_ = 0;
};

// The routine's own name, without its scope and parameters: the column has
// room for 17 characters, and the scope would fill them.
std::string_view unqualified(std::string_view routine) {
  // The parameter list is the last balanced pair of parentheses; a scope
  // such as "(anonymous namespace)" may hold parentheses too.
  int depth = 0;
  for (std::size_t at = routine.rfind(')') + 1; at-- > 0;) {
    if (routine[at] == ')') {
      ++depth;
    } else if (routine[at] == '(' && --depth == 0) {
      routine = routine.substr(0, at);
      break;
    }
  }
  const std::size_t scope = routine.rfind("::");
  return scope == std::string_view::npos ? routine : routine.substr(scope + 2);
}

int shown(std::string_view text, int width) { return static_cast<int>(std::min<std::size_t>(text.size(), width)); }

}  // namespace

std::size_t formatTraceback(const std::optional<platform::StackWalk>& walk,
                            std::span<const platform::StackFrame> frames, std::span<char> into) {
  if (!walk || into.empty()) return 0;
  BlockWriter block(into);
  block.add("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line", "Source");
  const std::size_t count = std::min({walk->count, frames.size(), kMostTracebackFrames});
  for (std::size_t i = 0; i < count; ++i) {
    const platform::StackFrame& frame = frames[i];
    const std::string_view image = frame.image.empty() ? kUnknown : frame.image;
    const std::string_view routine = frame.routine.empty() ? kUnknown : unqualified(frame.routine);
    // long long: a 64-bit address prints in full also where long has 32 bits.
    block.add("%-17.*s  %8.8llX  %-17.*s  %10.10s  %s\n", shown(image, 17), image.data(),
              static_cast<unsigned long long>(frame.programCounter), shown(routine, 17), routine.data(), "Unknown",
              "Unknown");
  }
  return block.length();
}

std::span<const platform::StackFrame> framesFromSite(std::span<const platform::StackFrame> walked,
                                                     FailureSite site) {
  for (std::size_t first = 0; first < walked.size(); ++first) {
    if (walked[first].programCounter == site.returnAddress) return walked.subspan(first);
  }
  return walked;
}

std::size_t appendTraceback(std::span<char> into, FailureSite site) {
  if (settingIsTrue("FOR_DISABLE_STACK_TRACE")) return 0;
  std::array<platform::StackFrame, platform::kMostStackFrames> frames;
  const std::optional<platform::StackWalk> walk = platform::walkStack(frames);
  if (!walk) return 0;
  const auto shown = framesFromSite(std::span(frames).first(walk->count), site);
  return formatTraceback(platform::StackWalk{shown.size()}, shown, into);
}

}  // namespace zeph::diag
