#include "diag/traceback.h"

#include <algorithm>
#include <array>

#include "diag/settings.h"

namespace zeph::diag {
namespace {

// The columns' names over their widths: 19, 10, 19, 12 and 19.
constexpr std::string_view kHeading =
    "Image              PC        Routine            Line        Source             \n";
constexpr std::string_view kUnknown = "Unknown";
// Neither the source line nor the source file of a frame is known: the Line
// column, 10 wide, shows "Unknown" at its right, the Source column after it.
constexpr std::string_view kUnknownLineAndSource = "     Unknown  Unknown\n";
// Room for the longest line of a frame: 76 bytes, with a program counter of
// 16 digits.
constexpr std::size_t kLongestFrameLine = 80;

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
      routine = {routine.data(), at};
      break;
    }
  }
  const std::size_t scope = routine.rfind("::");
  if (scope != std::string_view::npos) routine.remove_prefix(scope + 2);
  return routine;
}

}  // namespace

void addTraceback(TextBuilder& block, const std::optional<platform::StackWalk>& walk,
                  std::span<const platform::StackFrame> frames) {
  if (!walk) return;
  block.add(kHeading);
  const std::size_t count = std::min({walk->count, frames.size(), kMostTracebackFrames});
  for (std::size_t i = 0; i < count; ++i) {
    const platform::StackFrame& frame = frames[i];
    // Each line is built on its own and then added whole, so that a block
    // cut short by its room ends with a whole line.
    char storage[kLongestFrameLine];
    TextBuilder line(storage);
    line.addPadded(frame.image.empty() ? kUnknown : frame.image, 17);
    line.add("  ");
    line.addHex(frame.programCounter, 8);
    line.add("  ");
    line.addPadded(frame.routine.empty() ? kUnknown : unqualified(frame.routine), 17);
    line.add(kUnknownLineAndSource);
    block.add({storage, line.length()});
  }
}

std::span<const platform::StackFrame> framesFromSite(std::span<const platform::StackFrame> walked,
                                                     FailureSite site) {
  for (std::size_t first = 0; first < walked.size(); ++first) {
    if (walked[first].programCounter == site.returnAddress) return walked.subspan(first);
  }
  return walked;
}

void addTracebackFromSite(TextBuilder& block, FailureSite site) {
  if (settingIsTrue("FOR_DISABLE_STACK_TRACE")) return;
  std::array<platform::StackFrame, platform::kMostStackFrames> frames;
  const std::optional<platform::StackWalk> walk = platform::walkStack(frames);
  if (!walk) return;
  const auto shown = framesFromSite(std::span(frames).first(walk->count), site);
  addTraceback(block, platform::StackWalk{shown.size()}, shown);
}

}  // namespace zeph::diag
