/*
 * Checks that one exact help or version argument is recognised while other argument lists mean
 * Convert, and that the usage text stays narrow.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeph::cli {
namespace {

Request requestFor(std::vector<const char*> arguments) {
  // Slot 0 holds the program name, so an empty case reaches requestOf with a count of 1.
  arguments.insert(arguments.begin(), "zeph2morva");
  return requestOf(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, OnlyALoneHelpOrVersionAsksForAnything) {
  struct Case {
    std::vector<const char*> arguments;
    Request request;
  };
  // Matching is whole and case-sensitive: "-hv" is not split into letters, and "-h" twice is no
  // longer alone.
  const Case cases[] = {
      {{"--help"}, Request::Usage},
      {{"-h"}, Request::Usage},
      {{"--version"}, Request::Version},
      {{}, Request::Convert},
      {{""}, Request::Convert},
      {{"--help", "extra"}, Request::Convert},
      {{"-x"}, Request::Convert},
      {{"-h", "-h"}, Request::Convert},
      {{"--HELP"}, Request::Convert},
      {{"-help"}, Request::Convert},
      {{"--version=1"}, Request::Convert},
      {{"-V"}, Request::Convert},
      {{"-hv"}, Request::Convert},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(requestFor(c.arguments), c.request) << ::testing::PrintToString(c.arguments);
  }
  // No argument list at all, as a program may be started.
  EXPECT_EQ(requestOf(0, nullptr), Request::Convert);
}

TEST(CommandLine, EveryUsageLineFitsAnEightyColumnTerminal) {
  std::string_view text = usageText();
  // Without a final newline, find would give npos, npos + 1 wraps to 0, and the loop would never
  // end.
  ASSERT_TRUE(text.ends_with('\n'));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_LE(end, 79u) << text.substr(0, end);
    text.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace zeph::cli
