/*
 * Holds the argument parser to its rule: no argument means the conversion, one known word selects
 * its request, and anything else is refused with the offending argument named. The table's cases
 * go through commandLineFor, which puts a program name first, as main would receive it. The usage
 * text is checked line by line for its width.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeph::cli {
namespace {

// The count includes the program name, so {"--check"} arrives as 2. The vector is gone on return,
// but the strings it points to are literals, so a view of one stays valid.
CommandLine commandLineFor(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zeph2morva");
  return commandLineOf(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, OnlyALoneKnownWordAsksForAnythingButTheConversion) {
  struct Case {
    std::vector<const char*> arguments;
    Request request;
    // Empty both for an accepted request and for a refused empty argument; only the request tells
    // these apart.
    std::string_view refused;
  };
  const Case cases[] = {
      {{}, Request::Convert, ""},
      {{"--help"}, Request::Usage, ""},
      {{"-h"}, Request::Usage, ""},
      {{"--version"}, Request::Version, ""},
      {{"--check"}, Request::Check, ""},
      {{"--dry-run"}, Request::Check, ""},
      {{"-n"}, Request::Check, ""},
      // Refused: the first argument that is no known word names the list.
      {{""}, Request::Refused, ""},
      {{"--dryrun"}, Request::Refused, "--dryrun"},
      {{"x"}, Request::Refused, "x"},
      {{"--help", "x"}, Request::Refused, "x"},
      {{"x", "--help"}, Request::Refused, "x"},
      {{"--", "--check"}, Request::Refused, "--"},
      {{"mylist.txt", "other.txt"}, Request::Refused, "mylist.txt"},
      {{"--HELP"}, Request::Refused, "--HELP"},
      {{"-help"}, Request::Refused, "-help"},
      {{"--version=1"}, Request::Refused, "--version=1"},
      {{"--check "}, Request::Refused, "--check "},
      {{"-V"}, Request::Refused, "-V"},
      {{"-hv"}, Request::Refused, "-hv"},
      {{"-nh"}, Request::Refused, "-nh"},
      // Known words only, but more than one: the second cannot stand there.
      {{"-h", "-h"}, Request::Refused, "-h"},
      {{"--check", "--version"}, Request::Refused, "--version"},
      {{"-n", "-n", "-n"}, Request::Refused, "-n"},
  };
  for (const Case& c : cases) {
    const CommandLine commandLine = commandLineFor(c.arguments);
    EXPECT_EQ(commandLine.request, c.request) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(commandLine.refusedArgument, c.refused) << ::testing::PrintToString(c.arguments);
  }
  // No argument list at all, as a program may be started.
  EXPECT_EQ(commandLineOf(0, nullptr).request, Request::Convert);
}

TEST(CommandLine, EveryUsageLineFitsAnEightyColumnTerminal) {
  std::string_view text = usageText();
  ASSERT_TRUE(text.ends_with('\n'));
  while (!text.empty()) {
    // The final newline asserted above makes each find succeed; without it npos + 1 would wrap to
    // 0 and the loop would never end.
    const std::size_t end = text.find('\n');
    EXPECT_LE(end, 79u) << text.substr(0, end);
    text.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace zeph::cli
