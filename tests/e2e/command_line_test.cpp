// The command line: a lone --help, -h or --version is answered on standard
// output and touches no file; every other argument list is ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"
#include "zeph2morva_version.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

// Standard output is a text stream on Windows: LF goes out as CR LF.
#ifdef ZEPH2MORVA_WINE
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

// The names come in whatever order the system lists them, so a test that expects more than one
// entry must sort them first.
std::vector<std::string> entriesOf(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  return names;
}

RunResult runWith(const TempDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return runConverter(dir.path(), options);
}

void expectUsage(const RunResult& run) {
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  // The line end is part of the prefix, so the first line must be these two words and nothing
  // more.
  EXPECT_TRUE(run.standardOutput.starts_with("Usage: zeph2morva" + std::string(kLineEnd))) << run.standardOutput;
  // The version macro is joined to the literals around it by the compiler, so it has to stay a
  // string literal.
  for (const char* needed : {"ZEPH-data-A-sept08.txt", "out-MORVA-A-sept08.txt", "Exit status", "64",
                             "FOR_DISABLE_STACK_TRACE", "ZEPH2MORVA_LOCATE", "zeph2morva " ZEPH2MORVA_VERSION ":",
                             "man zeph2morva"}) {
    EXPECT_NE(run.standardOutput.find(needed), std::string::npos) << needed;
  }
  EXPECT_TRUE(run.standardOutput.ends_with(kLineEnd));
}

// A conversion started in an empty folder creates both its source and its target, so a folder that
// is still empty shows that none was begun.
TEST(CommandLine, HelpAndVersionAnswerInAnEmptyFolderAndLeaveItEmpty) {
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    expectUsage(runWith(dir, {word}));
    EXPECT_TRUE(entriesOf(dir).empty());
  }
  TempDir dir;
  const RunResult run = runWith(dir, {"--version"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, "zeph2morva " ZEPH2MORVA_VERSION + std::string(kLineEnd));
  // The whole text must match: 1.2.3 passes, while 1.2 or 1.2.3-rc1 does not.
  EXPECT_TRUE(std::regex_match(ZEPH2MORVA_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
  EXPECT_TRUE(entriesOf(dir).empty());
}

TEST(CommandLine, HelpLeavesAnExistingSourceAndTargetAsTheyAre) {
  for (const char* word : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    // These bytes differ from what the good source converts to, so a conversion that ran after all
    // would show in the target.
    dir.write(kTargetName, "a former target\r\n");
    const RunResult run = runWith(dir, {word});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.standardOutput, "");
    EXPECT_EQ(dir.read(kSourceName), kGoodSource);
    EXPECT_EQ(dir.read(kTargetName), "a former target\r\n");
  }
}

TEST(CommandLine, AnyOtherArgumentListIsIgnored) {
  // Near misses of the lone word: a second argument, another case, a dash too few, a trailing
  // equals sign or blank, an empty argument. Ignored means that the run converts as if it had been
  // given none, hence the good target below.
  const std::vector<std::vector<std::string>> lists = {
      {"--help", "extra"}, {"-x"},        {"--version", "--help"}, {"--HELP"}, {"help"},
      {"-help"},           {"--version="}, {"--help "},            {""},       {"-h", "-h"},
  };
  for (const auto& arguments : lists) {
    // The printed list has its strings in quotes, which tells "--help " from "--help" and shows an
    // empty argument.
    SCOPED_TRACE(::testing::PrintToString(arguments));
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    const RunResult run = runWith(dir, arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
  }
}

#ifndef ZEPH2MORVA_WINE
TEST(CommandLine, StatusOneWhenStandardOutputRefusesTheTextNotWhenItIsClosed) {
  // Standard output open for reading only, or a full device: every write to
  // it is refused. A closed one is the null device by the time the text is
  // written (the start-up guard), which takes it: that run ends with 0.
  struct Case {
    const char* redirection;
    int status;
  };
  for (const Case& entry : {Case{"1</dev/null", 1}, Case{"1>/dev/full", 1}, Case{"1>&-", 0}}) {
    for (const char* word : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(word) + " " + entry.redirection);
      TempDir dir;
      // With exec the converter takes the shell's place, so a death by signal reaches WIFEXITED as
      // one instead of as a shell's exit status. The paths stand in single quotes and must not
      // contain one.
      const std::string command = "cd '" + dir.path().string() + "' && exec " + converterShellCommand() + " " + word +
                                  " " + entry.redirection + " 2>'" + (dir / "stderr").string() + "'";
      // On POSIX this is a wait status, not an exit status: it has to be taken apart by the macros
      // below.
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), entry.status);
      EXPECT_EQ(dir.read("stderr"), "");
      // The shell creates this file for the redirection; the converter itself must have added
      // nothing, even when its text was refused.
      EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"stderr"});
    }
  }
}
#endif

}  // namespace
}  // namespace zeph::testing
