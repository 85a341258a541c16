#include "diag/traceback.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diag/settings.h"

namespace zeph::diag {
namespace {

TEST(TracebackSwitch, TrueSettings) {
  struct Case {
    std::optional<std::string_view> value;
    bool leavesOut;
  };
  const Case cases[] = {
      {"true", true}, {"Yes", true},  {"y", true},     {"T", true},   {"1", true},
      {"007", true},  {"10", true},   {"0", false},    {"000", false}, {"false", false},
      {"no", false},  {"1a", false},  {"", false},     {" 1", false}, {"-1", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isTrueSetting(c.value), c.leavesOut) << (c.value ? std::string(*c.value) : "(unset)");
  }
}

std::string blockFor(const std::optional<platform::StackWalk>& walk, const std::vector<platform::StackFrame>& frames,
                     std::size_t room = 16384) {
  std::string into(room, '\0');
  into.resize(formatTraceback(walk, frames, into));
  return into;
}

constexpr std::string_view kHeading = "Image              PC        Routine            Line        Source             \n";

TEST(TracebackBlock, HeadingAndFramePatterns) {
  const std::vector<platform::StackFrame> frames = {
      {0x401a2b, "zeph2morva", "zeph::convert::readSourceLine(zeph::convert::FileConnection&)"},
      {0x7f0012345678, "libc.so.6", ""},
      {0x10, "", "main"},
      {0x20, "zeph2morva", "zeph::formats::(anonymous namespace)::SourceCursor::nextText(int)"},
  };
  const std::string block = blockFor(platform::StackWalk{frames.size(), false}, frames);
  EXPECT_EQ(block, std::string(kHeading) +
                       "zeph2morva         00401A2B  readSourceLine        Unknown  Unknown\n"
                       "libc.so.6          7F0012345678  Unknown               Unknown  Unknown\n"
                       "Unknown            00000010  main                  Unknown  Unknown\n"
                       "zeph2morva         00000020  nextText              Unknown  Unknown\n");
}

TEST(TracebackBlock, AtMostTwentyFrames) {
  const std::vector<platform::StackFrame> frames(25, platform::StackFrame{0x1234, "image", "routine"});
  const std::string block = blockFor(platform::StackWalk{frames.size(), false}, frames);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 21);
}

TEST(TracebackBlock, InterruptedWalkAndNoWalker) {
  const std::vector<platform::StackFrame> frames = {{0x1, "a", "b"}};
  const std::string block = blockFor(platform::StackWalk{1, true}, frames);
  EXPECT_TRUE(block.ends_with("  Unknown  Unknown\n\nStack trace terminated abnormally.\n")) << block;
  EXPECT_EQ(blockFor(std::nullopt, frames), "");
}

TEST(TracebackBlock, ARoomTooSmallDropsWholeLines) {
  const std::vector<platform::StackFrame> frames(5, platform::StackFrame{0x1234, "image", "routine"});
  const std::string block = blockFor(platform::StackWalk{frames.size(), false}, frames, kHeading.size() + 70);
  EXPECT_TRUE(block.ends_with("\n"));
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 2);
}

}  // namespace
}  // namespace zeph::diag
