// The program under a system-call filter that refuses every new thread
// (clone3 and clone fail with EPERM), as container runtimes refused clone3
// until late 2021: the run needs no thread of its own, so it converts, and
// control-C still ends it as it ends any run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "support/expected_diagnostics.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// The converter started by the launcher, which sets the filter, makes sure
// that it refuses a thread, and only then starts the converter.
RunOptions underTheFilter() {
  RunOptions options;
#ifdef ZEPH_NO_THREAD_LAUNCHER
  options.converter = ZEPH_NO_THREAD_LAUNCHER;
  options.arguments = {converterPath()};
#endif
  options.timeout = kPatience;
  return options;
}

std::string exampleFile(const char* name) {
  std::ifstream file(std::filesystem::path(ZEPH_EXAMPLES_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class RefusedThreads : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ZEPH_NO_THREAD_LAUNCHER
    // Built for another processor's program, which runs under an emulator
    // that needs threads of its own.
    GTEST_SKIP() << "no launcher for this build";
#endif
  }
};

TEST_F(RefusedThreads, TheExampleConvertsByteForByte) {
  const std::string source = exampleFile("ZEPH-data-A-sept08.txt");
  const std::string target = exampleFile("out-MORVA-A-sept08.txt");
  ASSERT_FALSE(target.empty());
  TempDir dir;
  dir.write(kSourceName, source);
  const RunResult run = runConverter(dir.path(), underTheFilter());
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(dir.read(kTargetName), target);
  EXPECT_EQ(dir.read(kSourceName), source);
}

// The run waits for more of its named-pipe source with two lines written
// when control-C comes.
TEST_F(RefusedThreads, ControlCEndsAWaitingRunAsInterrupted) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
  RunOptions options = underTheFilter();
  options.keepTraceback = true;  // an event never brings one
  options.whileRunning = feedPipe(dir / kSourceName, dir / kTargetName, times(std::string(kGoodColumns) + "\n", 2),
                                  2 * kTargetLineBytes, {SIGINT}, kPatience);
  const RunResult run = runConverter(dir.path(), options);
  EXPECT_EQ(run.killedBy, SIGINT);
  EXPECT_EQ(run.standardError, eventLine("control-C"));
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
}

// Control-C at moments spread over a busy run over a former target: whole
// lines of this run, or the former target untouched. Some events must find
// the run still going.
TEST_F(RefusedThreads, ControlCDuringABusyRunLeavesWholeLinesOrTheFormerTarget) {
  constexpr int kKeptLines = 40000;
  const std::string source = times(std::string(kGoodSource) + std::string(kDroppedSource), kKeptLines);
  const std::string complete = times(kGoodTarget, kKeptLines);
  const std::string former = times(std::string(kGoodTarget.size() - 2, '7') + "\r\n", kKeptLines + 1000);
  std::chrono::steady_clock::duration fullRun{};
  {
    TempDir dir;
    dir.write(kSourceName, source);
    dir.write(kTargetName, former);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runConverter(dir.path(), underTheFilter());
    fullRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_EQ(dir.read(kTargetName), complete);
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() / 2);
  int interrupted = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    dir.write(kSourceName, source);
    dir.write(kTargetName, former);
    RunOptions options = underTheFilter();
    const auto delay = std::chrono::microseconds(moment(random));
    options.whileRunning = [&dir, delay](pid_t child) {
      // Once the first line is written, the run is well under way.
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (dir.read(kTargetName).starts_with('7') && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      std::this_thread::sleep_for(delay);
      kill(child, SIGINT);
    };
    const RunResult run = runConverter(dir.path(), options);
    const std::string target = dir.read(kTargetName);
    EXPECT_TRUE(dir.read(kSourceName) == source) << "the source changed";
    if (run.killedBy == 0) {
      // The run ended before the event came.
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardError, "");
      EXPECT_EQ(target, complete);
      continue;
    }
    ++interrupted;
    EXPECT_EQ(run.killedBy, SIGINT);
    EXPECT_EQ(run.standardError, eventLine("control-C"));
    if (target != former) {
      EXPECT_EQ(target.size() % kGoodTarget.size(), 0u) << "part of a line: " << target.size() << " bytes";
      EXPECT_TRUE(complete.starts_with(target)) << "not whole lines of this run";
    }
  }
  EXPECT_GT(interrupted, 0) << "no event found the run busy";
}

}  // namespace
}  // namespace zeph::testing
