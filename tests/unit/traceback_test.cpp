#include "diag/traceback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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
  TextBuilder block(into);
  addTraceback(block, walk, frames);
  into.resize(block.length());
  return into;
}

constexpr std::string_view kHeading = "Image              PC        Routine            Line        Source             \n";

TEST(TracebackBlock, HeadingAndFramePatterns) {
  const std::vector<platform::StackFrame> frames = {
      {0x401a2b, "zeph2morva", "zeph::convert::readSourceLine(zeph::convert::FileConnection&)"},
      {0x7f0012345678, "libc.so.6", ""},
      {0x10, "", "main"},
      {0x20, "zeph2morva", "zeph::formats::(anonymous namespace)::SourceCursor::nextText(int)"},
      // Names longer than their columns are cut to them.
      {0x30, "a-very-long-image-name.so", "zeph::convert::writeEveryConvertedLine()"},
  };
  const std::string block = blockFor(platform::StackWalk{frames.size()}, frames);
  EXPECT_EQ(block, std::string(kHeading) +
                       "zeph2morva         00401A2B  readSourceLine        Unknown  Unknown\n"
                       "libc.so.6          7F0012345678  Unknown               Unknown  Unknown\n"
                       "Unknown            00000010  main                  Unknown  Unknown\n"
                       "zeph2morva         00000020  nextText              Unknown  Unknown\n"
                       "a-very-long-image  00000030  writeEveryConvert     Unknown  Unknown\n");
}

TEST(TracebackBlock, AtMostTwentyFrames) {
  const std::vector<platform::StackFrame> frames(25, platform::StackFrame{0x1234, "image", "routine"});
  const std::string block = blockFor(platform::StackWalk{frames.size()}, frames);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 21);
}

TEST(TracebackBlock, NoWalkerNoBlock) {
  const std::vector<platform::StackFrame> frames = {{0x1, "a", "b"}};
  EXPECT_EQ(blockFor(std::nullopt, frames), "");
  // A walk that found nothing still has its heading.
  EXPECT_EQ(blockFor(platform::StackWalk{0}, frames), kHeading);
}

TEST(TracebackBlock, ARoomTooSmallDropsWholeLines) {
  const std::vector<platform::StackFrame> frames(5, platform::StackFrame{0x1234, "image", "routine"});
  const std::string block = blockFor(platform::StackWalk{frames.size()}, frames, kHeading.size() + 70);
  EXPECT_TRUE(block.ends_with("\n"));
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 2);
}

TEST(TracebackSite, TheBlockBeginsAtTheFrameOfTheSite) {
  const std::vector<platform::StackFrame> walked = {
      {0x100, "zeph2morva", "machinery"}, {0x200, "zeph2morva", "entry"}, {0x300, "zeph2morva", "met"},
      {0x400, "zeph2morva", "main"}};
  struct Case {
    std::uintptr_t site;
    std::size_t skipped;
  };
  // A site not in the walk hides nothing.
  for (const Case c : {Case{0x100, 0}, Case{0x300, 2}, Case{0x400, 3}, Case{0x250, 0}, Case{0, 0}}) {
    const auto shown = framesFromSite(walked, FailureSite{c.site});
    EXPECT_EQ(shown.data(), walked.data() + c.skipped) << std::hex << c.site;
    EXPECT_EQ(shown.size(), walked.size() - c.skipped) << std::hex << c.site;
  }
  EXPECT_TRUE(framesFromSite({}, FailureSite{0x100}).empty());
}

// A stand-in for a failure entry: never inlined, it takes its caller's site
// and walks the stack from inside, as the traceback does.
struct EntryWalk {
  std::array<platform::StackFrame, platform::kMostStackFrames> frames;
  std::size_t count = 0;
  FailureSite site;
};

[[gnu::noinline]] void walkFromEntry(EntryWalk& into) {
  into.site = callerOfThisEntry();
  const auto walk = platform::walkStack(into.frames);
  into.count = walk ? walk->count : 0;
}

TEST(TracebackSite, TheWalkerFindsTheSiteTheEntryTook) {
  // The system's walker and the compiler must agree on the address: the
  // program counter of the caller's frame is the entry's return address.
  EntryWalk entry;
  walkFromEntry(entry);
  ASSERT_GE(entry.count, 2u);
  const std::span<const platform::StackFrame> walked = std::span(entry.frames).first(entry.count);
  const auto shown = framesFromSite(walked, entry.site);
  // The entry's own frame is left out, with any the walk itself adds (a
  // sanitizer's stand-in for the system's walker, for one); this test's
  // frame comes first.
  EXPECT_LT(shown.size(), walked.size());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().programCounter, entry.site.returnAddress);
}

}  // namespace
}  // namespace zeph::diag
