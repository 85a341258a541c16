// The command line: none runs the conversion; a lone --help, -h or
// --version is answered on standard output and touches no file; every other
// list but a lone --check, --dry-run or -n is refused with status 3 before
// any file is touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"
#include "zeph2morva_version.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = kStandardOutputLineEnd;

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

std::string refusal(std::string_view argument) {
  return "zeph2morva: unknown argument '" + std::string(argument) +
         "' (it converts ZEPH-data-A-sept08.txt in the current folder; see --help)\r\n";
}

TEST(CommandLine, AnyOtherArgumentListIsRefusedBeforeAnyFileIsTouched) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--dryrun"}, "--dryrun"},
      {{"x"}, "x"},
      {{"mylist.txt"}, "mylist.txt"},
      {{"--help", "x"}, "x"},
      {{"--", "--check"}, "--"},
      {{"a", "b"}, "a"},
      {{"--version", "--help"}, "--help"},
      {{"-h", "-h"}, "-h"},
      {{"--HELP"}, "--HELP"},
      {{"--version="}, "--version="},
      {{"--help "}, "--help "},
      {{""}, ""},
      // Longer than any one write of the line: told whole all the same.
      {{std::string(3000, 'x')}, std::string(3000, 'x')},
#ifndef ZEPH2MORVA_WINE
      // Windows hands a program its arguments in its own character set.
      {{"-x\xff"}, "-x\xff"},
#endif
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(::testing::PrintToString(entry.arguments));
    // With a source and a former target: neither is read, written or cut.
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    dir.write(kTargetName, "a former target\r\n");
    const RunResult run = runWith(dir, entry.arguments);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.standardError, refusal(entry.named));
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(dir.read(kSourceName), kGoodSource);
    EXPECT_EQ(dir.read(kTargetName), "a former target\r\n");
    EXPECT_EQ(entriesOf(dir).size(), 2u);
    // And in an empty folder nothing is created.
    TempDir empty;
    EXPECT_EQ(runWith(empty, entry.arguments).exitStatus, 3);
    EXPECT_TRUE(entriesOf(empty).empty());
  }
}

TEST(CommandLine, EveryNameOfTheCheckChecksAndTouchesNothing) {
  for (const char* word : {"--check", "--dry-run", "-n"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    const RunResult run = runWith(dir, {word});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find(": summary: 1 line read; 1 would be written"), std::string::npos)
        << run.standardOutput;
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{std::string(kSourceName)});
  }
}

#ifndef ZEPH2MORVA_WINE
TEST(CommandLine, StatusFourWhenStandardOutputRefusesTheTextNotWhenItIsClosed) {
  // Standard output open for reading only, or a full device: every write to
  // it is refused, and one line tells why. A closed one is the null device
  // by the time the text is written (the start-up guard), which takes it:
  // that ends with the status of the text's own outcome.
  struct Case {
    const char* redirection;
    int status;
    std::string line;
  };
  const std::string badDescriptor = "zeph2morva: standard output refused the text: Bad file descriptor\r\n";
  const std::string noSpace = "zeph2morva: standard output refused the text: No space left on device\r\n";
  for (const Case& entry :
       {Case{"1</dev/null", 4, badDescriptor}, Case{"1>/dev/full", 4, noSpace}, Case{"1>&-", 0, ""}}) {
    for (const char* word : {"--help", "--version", "--check"}) {
      SCOPED_TRACE(std::string(word) + " " + entry.redirection);
      TempDir dir;
      const std::string command = "cd '" + dir.path().string() + "' && exec " + converterShellCommand() + " " + word +
                                  " " + entry.redirection + " 2>'" + (dir / "stderr").string() + "'";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), entry.status);
      EXPECT_EQ(dir.read("stderr"), entry.line);
      EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"stderr"});
    }
  }
}

TEST(CommandLine, StatusFourAndNoLineWhenTheReaderHasGone) {
  // Standard output a pipe whose reader closed before the program started:
  // the first write meets EPIPE, every time.
  for (const char* word : {"--help", "--version", "--check"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const std::string command = "cd '" + dir.path().string() + "' && exec " + converterShellCommand() + " " + word +
                                " 1>&" + std::to_string(ends[1]) + " 2>'" + (dir / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    close(ends[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_EQ(dir.read("stderr"), "");
  }
}
#endif

}  // namespace
}  // namespace zeph::testing
