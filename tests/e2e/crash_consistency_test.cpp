// A conversion killed outright (SIGKILL) at random moments, many of them
// while it writes its target: whatever the moment, the target holds the
// lines a complete run writes, in their places, the last of them perhaps cut
// at a page edge of the file, and the source is untouched.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>
#include <unistd.h>

#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

const std::size_t kPageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

std::string longSource(std::size_t lines) {
  std::mt19937 random(7);
  std::string source;
  char line[80];
  for (std::size_t i = 0; i < lines; ++i) {
    const int j = static_cast<int>(random() % 60);
    const int ka = static_cast<int>(random() % 10);
    const char label = "AAAEEa"[random() % 6];
    std::snprintf(line, sizeof line, "%6zu%2d %2d %2d %2d %2d %2d   0    %c%24s%10.4f\r\n", i, j, ka, j - ka, j,
                  ka, j - ka + 1, label, "", 1000.0 + static_cast<double>(random() % 1000000) / 997.0);
    source += line;
  }
  return source;
}

TEST(CrashConsistency, KilledRunsLeaveOnlyWholeLinesOfTheCompleteOutput) {
  const std::string source = longSource(100000);
  std::string complete;
  std::chrono::steady_clock::duration fullRun{};
  {
    TempDir dir;
    dir.write(kSourceName, source);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runConverter(dir.path());
    fullRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    complete = dir.read(kTargetName);
  }
  ASSERT_EQ(complete.size() % kTargetLineBytes, 0u);
  ASSERT_GT(complete.size(), 50000 * kTargetLineBytes);

  std::mt19937 random(2026);
  std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count());
  int killedWhileWriting = 0;
  int lastLineCut = 0;
  for (int attempt = 0; attempt < 25; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    dir.write(kSourceName, source);
    const auto delay = std::chrono::microseconds(moment(random));
    RunOptions options;
    options.whileRunning = [delay](pid_t child) {
      std::this_thread::sleep_for(delay);
      kill(child, SIGKILL);
    };
    const RunResult run = runConverter(dir.path(), options);
    if (run.killedBy == 0) {
      EXPECT_EQ(run.exitStatus, 0);  // it finished before the kill came
    } else {
      EXPECT_EQ(run.killedBy, SIGKILL);
    }
    EXPECT_EQ(run.standardError, "");
    const std::string target = dir.exists(kTargetName) ? dir.read(kTargetName) : "";
    if (run.killedBy == SIGKILL && !target.empty() && target.size() < complete.size()) ++killedWhileWriting;
    // Each line is one write, and a line is never split by the converter.
    // No program can stop this kill, though: a write killed while the system
    // copies it across a page edge of the file keeps the part before the
    // edge. So every line but the last is whole, and the last may be cut,
    // only at a page edge.
    const std::size_t wholeBytes = target.size() - target.size() % kTargetLineBytes;
    EXPECT_TRUE(std::string_view(complete).starts_with(target.substr(0, wholeBytes)))
        << "the whole lines differ from the complete run's";
    if (const std::string_view cut = std::string_view(target).substr(wholeBytes); !cut.empty()) {
      ++lastLineCut;
      EXPECT_EQ(target.size() % kPageBytes, 0u) << "a line cut away from a page edge: " << target.size();
      EXPECT_TRUE(std::string_view(complete).substr(wholeBytes).starts_with(cut)) << "the cut line differs";
    }
    EXPECT_TRUE(dir.read(kSourceName) == source) << "the source changed";
  }
  RecordProperty("killed_while_writing", killedWhileWriting);
  RecordProperty("last_line_cut", lastLineCut);
  std::cout << "killed while writing " << killedWhileWriting << ", last line cut " << lastLineCut << "\n";
  EXPECT_GT(killedWhileWriting, 0) << "no kill came while the run was writing its target";
}

}  // namespace
}  // namespace zeph::testing
