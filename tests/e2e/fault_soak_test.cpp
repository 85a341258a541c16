// Every read, write, cut, close and allocation of a small conversion refused
// in turn by the test build's fault seam: each run ends with the diagnostic
// and status that belong to the refused call, and the target holds exactly
// the lines written before it.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

// Converted "A" and "E" lines with dropped ones among them.
std::string sourceOf(int lines) {
  std::string source;
  char line[96];
  for (int i = 0; i < lines; ++i) {
    const char label = "AEAaA"[i % 5];
    std::snprintf(line, sizeof line, "%6d%2d %2d %2d %2d %2d %2d   0    %c%24s%10.4f\r\n", i, i % 30, i % 4, 3,
                  i % 30, 1, 2, label, "", 100.0 + i / 8.0);
    source += line;
  }
  return source;
}

struct Outcome {
  RunResult run;
  std::string target;
};

class FaultSoak : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDir dir;
    dir.write(kSourceName, source_);
    const RunResult run = runConverter(dir.path());
    ASSERT_EQ(run.exitStatus, 0);
    complete_ = dir.read(kTargetName);
    ASSERT_GT(complete_.size(), 10 * kTargetLineBytes);
  }

  Outcome runWith(const SeamFault& fault, std::string_view formerTarget = {}) {
    dir_ = std::make_unique<TempDir>();
    dir_->write(kSourceName, source_);
    if (!formerTarget.empty()) dir_->write(kTargetName, formerTarget);
    const RunResult run = runConverter(dir_->path(), withSeamFaults({fault}));
    EXPECT_EQ(dir_->read(kSourceName), source_) << "the source changed";
    return {run, dir_->exists(kTargetName) ? dir_->read(kTargetName) : std::string()};
  }

  std::string firstLines(std::size_t count) const { return complete_.substr(0, count * kTargetLineBytes); }

  std::string source_ = sourceOf(40);
  std::string complete_;
  std::unique_ptr<TempDir> dir_;
};

TEST_F(FaultSoak, EveryWrite) {
  const std::size_t lines = complete_.size() / kTargetLineBytes;
  for (std::size_t n = 1; n <= lines + 1; ++n) {
    SCOPED_TRACE(n);
    const Outcome outcome = runWith(refuse("write", static_cast<int>(n), kDiskFull));
    if (n > lines) {
      EXPECT_EQ(outcome.run.exitStatus, 0);
      EXPECT_EQ(outcome.target, complete_);
      continue;
    }
    EXPECT_EQ(outcome.run.exitStatus, 38);
    EXPECT_EQ(outcome.run.standardError, systemErrorLine(kDiskFull) + writeError(*dir_));
    EXPECT_EQ(outcome.target, firstLines(n - 1));
  }
}

TEST_F(FaultSoak, EveryRead) {
  // A source of several blocks, so that the reader needs several reads.
  source_ = sourceOf(3000);
  SetUp();
  std::size_t lastLength = 0;
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE(n);
    const Outcome outcome = runWith(refuse("read", n, kReadFault));
    if (outcome.run.exitStatus == 0) {
      EXPECT_EQ(outcome.target, complete_);
      break;
    }
    EXPECT_EQ(outcome.run.exitStatus, 39);
    EXPECT_EQ(outcome.run.standardError,
              systemErrorLine(kReadFault) + severeLine(39, "error during read", kSourceUnit, *dir_));
    // The lines of every block read before the failure, and no others.
    EXPECT_EQ(outcome.target.size() % kTargetLineBytes, 0u);
    EXPECT_EQ(outcome.target, complete_.substr(0, outcome.target.size()));
    EXPECT_GE(outcome.target.size(), lastLength);
    lastLength = outcome.target.size();
  }
  EXPECT_GE(n, 4) << "the source fitted too few reads to soak";
  // The last read is the one that meets the end: every line is in by then.
  EXPECT_EQ(lastLength, complete_.size());
}

TEST_F(FaultSoak, TheCutAndEveryClose) {
  const std::string former(1000, 'x');
  Outcome cut = runWith(refuse("cut", 1, kDeviceFault), former);
  EXPECT_EQ(cut.run.exitStatus, 38);
  EXPECT_EQ(cut.run.standardError, systemErrorLine(kDeviceFault) + writeError(*dir_));
  EXPECT_EQ(cut.target, firstLines(1) + former.substr(kTargetLineBytes));

  struct Case {
    int n;
    int status;
    int unit;
  };
  for (const Case& c : {Case{1, 28, kSourceUnit}, Case{2, 28, kTargetUnit}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.n);
    const Outcome outcome = runWith(refuse("close", c.n, kDeviceFault));
    EXPECT_EQ(outcome.run.exitStatus, c.status);
    EXPECT_EQ(outcome.run.standardError, c.status == 0 ? "" : severeLine(28, "CLOSE error", c.unit, *dir_));
    EXPECT_EQ(outcome.target, complete_);
  }
}

TEST_F(FaultSoak, EveryAllocation) {
  // Allocations fail one at a time until several runs in a row end normally:
  // the run has made fewer allocations than that.
  int normalEnds = 0;
  int failures = 0;
  for (int n = 1; normalEnds < 5; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 200) << "allocations never run out";
    const Outcome outcome = runWith(refuse("memory", n));
    if (outcome.run.exitStatus == 0) {
      ++normalEnds;
      EXPECT_EQ(outcome.run.standardError, "");
      EXPECT_EQ(outcome.target, complete_);
      continue;
    }
    normalEnds = 0;
    ++failures;
    EXPECT_EQ(outcome.run.killedBy, 0);
    EXPECT_EQ(outcome.run.exitStatus, 41);
    EXPECT_EQ(outcome.run.standardError, severeLine(41, "insufficient virtual memory"));
    EXPECT_EQ(outcome.target, "");
  }
  EXPECT_GE(failures, 1) << "no allocation of the run was ever failed";
}

}  // namespace
}  // namespace zeph::testing
