#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeph::cli {
namespace {

Request requestFor(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zeph2morva");
  return requestOf(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, OnlyALoneHelpOrVersionAsksForAnything) {
  EXPECT_EQ(requestFor({"--help"}), Request::Usage);
  EXPECT_EQ(requestFor({"-h"}), Request::Usage);
  EXPECT_EQ(requestFor({"--version"}), Request::Version);
  const std::vector<std::vector<const char*>> ignored = {
      {}, {""}, {"--help", "extra"}, {"-x"}, {"-h", "-h"}, {"--HELP"}, {"-help"}, {"--version=1"}, {"-V"}, {"-hv"},
  };
  for (const auto& arguments : ignored) {
    EXPECT_EQ(requestFor(arguments), Request::Convert) << ::testing::PrintToString(arguments);
  }
  // No argument list at all, as a program may be started.
  EXPECT_EQ(requestOf(0, nullptr), Request::Convert);
}

TEST(CommandLine, EveryUsageLineFitsAnEightyColumnTerminal) {
  std::string_view text = usageText();
  ASSERT_TRUE(text.ends_with('\n'));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_LE(end, 79u) << text.substr(0, end);
    text.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace zeph::cli
