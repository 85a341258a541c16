// Console events sent to a real conversion at a known moment: the source is
// a named pipe that the test feeds, so the run is waiting for more input
// when the event arrives, with its first lines already in the target.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/expected_diagnostics.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/file_lock.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

// The worked line, ended by LF alone.
const std::string kSourceLine = std::string(kGoodColumns) + "\n";
constexpr auto kPatience = std::chrono::seconds(20);

// Feeds two lines through the pipe, waits until both are in the target,
// then sends each signal in turn.
std::function<void(pid_t)> feedThenSignal(const TempDir& dir, std::vector<int> signals) {
  return feedPipe(dir / kSourceName, dir / kTargetName, times(kSourceLine, 2), 2 * kTargetLineBytes,
                  std::move(signals), kPatience);
}

RunResult runOnPipe(const TempDir& dir, std::vector<int> signals) {
  EXPECT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
  RunOptions options;
  options.keepTraceback = true;  // an event never brings one
  options.whileRunning = feedThenSignal(dir, std::move(signals));
  return runConverter(dir.path(), options);
}

TEST(ConsoleEvents, EachEventEndsTheRunWithItsLineAndStatus) {
  struct Case {
    int signal;
    const char* name;
    int status;    // -1 when the process ends killed
    int killedBy;  // control-C: an interrupted run, never a success
  };
  for (const Case& c : {Case{SIGINT, "control-C", -1, SIGINT}, Case{SIGQUIT, "control-BREAK", 1, 0},
                        Case{SIGHUP, "window-CLOSE", 2, 0}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const RunResult run = runOnPipe(dir, {c.signal});
    EXPECT_EQ(run.killedBy, c.killedBy);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(run.standardError, eventLine(c.name));
    EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
  }
}

TEST(ConsoleEvents, ASecondEventChangesNothing) {
  TempDir dir;
  const RunResult run = runOnPipe(dir, {SIGQUIT, SIGHUP, SIGINT});
  // Whichever event came first names the line and sets the ending; the
  // others add nothing. Control-C's ending is the end by SIGINT.
  const std::string names[] = {"control-C", "control-BREAK", "window-CLOSE"};
  const int event = run.killedBy == SIGINT ? 0 : run.exitStatus;
  ASSERT_TRUE(run.killedBy == 0 || run.killedBy == SIGINT) << run.killedBy;
  ASSERT_GE(event, 0);
  ASSERT_LE(event, 2);
  EXPECT_EQ(run.standardError, eventLine(names[event]));
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
}

// Control-C at moments spread over a busy run, converted and dropped lines
// taking turns: whatever the moment, the notice line and the end by SIGINT,
// the target holding only lines of the complete run's target in their
// places, the source untouched.
TEST(ConsoleEvents, ControlCDuringABusyRunLeavesOnlyWholeLines) {
  const std::string source = times(std::string(kGoodSource) + std::string(kDroppedSource), 40000);
  const std::string complete = times(kGoodTarget, 40000);
  std::mt19937 random(1215);
  const auto runOptions = [] {
    RunOptions options;
    options.timeout = kPatience;
    return options;
  };
  std::chrono::steady_clock::duration fullRun{};
  {
    TempDir dir;
    dir.write(kSourceName, source);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runConverter(dir.path(), runOptions());
    fullRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitStatus, 0) << "killed by " << run.killedBy << ": " << run.standardError;
    ASSERT_EQ(dir.read(kTargetName), complete);
  }
  // Within the first half of a run's length, so that most events find the
  // run still going.
  const auto halfRun = std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() / 2;
  std::uniform_int_distribution<long long> moment(0, halfRun);
  int interrupted = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    dir.write(kSourceName, source);
    RunOptions options = runOptions();
    const auto delay = std::chrono::microseconds(moment(random));
    options.whileRunning = [&dir, delay](pid_t child) {
      // Once the target is there, the events are the run's: they are set up
      // before the first file is opened.
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (!dir.exists(kTargetName) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      std::this_thread::sleep_for(delay);
      kill(child, SIGINT);
    };
    const RunResult run = runConverter(dir.path(), options);
    const std::string target = dir.read(kTargetName);
    if (run.killedBy == 0) {
      // The run ended before the event came.
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardError, "");
      EXPECT_EQ(target, complete);
    } else {
      ++interrupted;
      EXPECT_EQ(run.killedBy, SIGINT);
      EXPECT_EQ(run.standardError, eventLine("control-C"));
      // The run ends only between lines.
      EXPECT_EQ(target.size() % kGoodTarget.size(), 0u) << "part of a line: " << target.size() << " bytes";
      EXPECT_TRUE(std::string_view(complete).starts_with(target)) << "target differs from the complete run";
    }
    EXPECT_TRUE(dir.read(kSourceName) == source) << "the source changed";
  }
  EXPECT_GT(interrupted, 0) << "no event found the run busy";
}

// An event signal the run inherits as ignored (nohup, a background job of a
// shell without job control) is no console event: the run takes the next
// line and ends normally when its source does, with its whole target. Not
// ignored, the same signal ends the run as its event.
TEST(ConsoleEvents, ASignalInheritedAsIgnoredStaysIgnored) {
  struct Case {
    int signal;
    const char* name;
    bool ignored;
    int status;    // -1 when the process ends killed
    int killedBy;
  };
  const Case cases[] = {
      {SIGINT, "control-C", true, 0, 0},       {SIGQUIT, "control-BREAK", true, 0, 0},
      {SIGHUP, "window-CLOSE", true, 0, 0},    {SIGINT, "control-C", false, -1, SIGINT},
      {SIGQUIT, "control-BREAK", false, 1, 0}, {SIGHUP, "window-CLOSE", false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.ignored ? " ignored" : " not ignored"));
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
    RunOptions options;
    options.keepTraceback = true;
    if (c.ignored) options.ignoredSignals = {c.signal};
    options.whileRunning = [&dir, &c](pid_t child) {
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      const int pipe = openPipeOnceRead(dir / kSourceName, deadline);
      ASSERT_GE(pipe, 0) << "the converter never opened its source";
      const std::string lines = times(kSourceLine, 2);
      ASSERT_EQ(write(pipe, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
      EXPECT_TRUE(waitUntilHolds(dir / kTargetName, 2 * kGoodTarget.size(), deadline)) << "the lines never arrived";
      kill(child, c.signal);
      if (c.ignored) {
        // The run goes on: a line sent after the signal reaches the target,
        // and the end of the source ends the run.
        ASSERT_EQ(write(pipe, kSourceLine.data(), kSourceLine.size()), static_cast<ssize_t>(kSourceLine.size()));
        EXPECT_TRUE(waitUntilHolds(dir / kTargetName, 3 * kGoodTarget.size(), deadline))
            << "the line after the signal never arrived";
      } else {
        EXPECT_TRUE(waitUntilEnded(child, deadline)) << "the run outlived its event";
      }
      close(pipe);
    };
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.killedBy, c.killedBy);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(run.standardError, c.ignored ? "" : eventLine(c.name));
    EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, c.ignored ? 3 : 2));
  }
}


// A named pipe that no writer ever opens: the run waits for one where an
// event reaches it, so control-C ends it at once, the target opened and
// left as it was.
TEST(ConsoleEvents, ControlCEndsARunWaitingForAWriter) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
  const std::string former = times(kGoodTarget, 3);
  dir.write(kTargetName, former);
  RunOptions options;
  options.keepTraceback = true;
  options.timeout = kPatience;
  std::chrono::steady_clock::duration endedAfterEvent{};
  options.whileRunning = [&dir, &endedAfterEvent](pid_t child) {
    // The target is opened, and locked, once the source is: the run then
    // waits for the source's writer.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!writeLocked(dir / kTargetName) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto sent = std::chrono::steady_clock::now();
    kill(child, SIGINT);
    EXPECT_TRUE(waitUntilEnded(child, sent + kPatience)) << "the run outlived its event";
    endedAfterEvent = std::chrono::steady_clock::now() - sent;
  };
  const RunResult run = runConverter(dir.path(), options);
  EXPECT_LT(endedAfterEvent, std::chrono::milliseconds(500));
  EXPECT_EQ(run.killedBy, SIGINT);
  EXPECT_EQ(run.standardError, eventLine("control-C"));
  EXPECT_EQ(dir.read(kTargetName), former);
}

TEST(ConsoleEvents, OtherSignalsKeepTheirDefaultAction) {
  TempDir dir;
  const RunResult run = runOnPipe(dir, {SIGTERM});
  EXPECT_EQ(run.killedBy, SIGTERM);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
}

}  // namespace
}  // namespace zeph::testing
