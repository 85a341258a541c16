// The first frame of the traceback block is the routine that met the
// failure: the diagnostic machinery above it is left out, whatever its
// routines are called.
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/shared_device.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

struct FrameShown {
  std::string image;
  std::string routine;
};

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The Image and Routine columns of the block's frame lines, without their
// padding; nothing when standard error holds no block.
std::vector<FrameShown> framesShown(const std::string& standardError) {
  std::vector<FrameShown> frames;
  const std::size_t heading = standardError.find(kTracebackHeading);
  if (heading == std::string::npos) return frames;
  static const std::regex frame(R"((.{17})  [0-9A-F]{8,16}  (.{17})  .{10}  .*)");
  for (std::size_t at = heading + kTracebackHeading.size(); at < standardError.size();) {
    const std::size_t end = standardError.find("\r\n", at);
    const std::string line = standardError.substr(at, end - at);
    std::smatch match;
    if (!std::regex_match(line, match, frame)) break;
    frames.push_back({trimmed(match[1]), trimmed(match[2])});
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return frames;
}

// What every traceback promises beyond its first frame: each frame from the
// one that met the failure out to main lies in the program's file and is
// named; in the static program the C library's start-up lies there too,
// unnamed (it exports no symbol).
void expectTheProgramsFrames(const std::vector<FrameShown>& frames, const std::string& programFile) {
  std::size_t main = 0;
  while (main < frames.size() && frames[main].routine != "main") ++main;
  ASSERT_LT(main, frames.size()) << "no frame of main";
  for (std::size_t i = 0; i <= main; ++i) {
    EXPECT_EQ(frames[i].image, programFile) << "frame " << i;
    EXPECT_NE(frames[i].routine, "Unknown") << "frame " << i;
  }
  ASSERT_GT(frames.size(), main + 1) << "no frame of the start-up";
  for (std::size_t i = main + 1; i < frames.size() && converterLinkedStatic(); ++i) {
    EXPECT_EQ(frames[i].image, programFile) << "frame " << i;
    EXPECT_EQ(frames[i].routine, "Unknown") << "frame " << i;
  }
}

struct SiteCase {
  const char* what;
  std::string_view source;
  std::function<void(const TempDir&)> prepare;
  std::vector<SeamFault> faults;  // none: the shipped program, else the test build with the fault seam
  int status;
  std::string_view firstRoutine;
};

// Runs each case with the shipped program (or, for a case with faults, the
// test build with the fault seam), or with `program` in its place.
void runSiteCases(const std::vector<SiteCase>& cases, const std::string& program = {}) {
  for (const SiteCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    TempDir dir;
    dir.write(kSourceName, entry.source);
    if (entry.prepare) entry.prepare(dir);
    RunOptions options = entry.faults.empty() ? RunOptions{} : withSeamFaults(entry.faults);
    if (!program.empty()) options.converter = program;
    options.keepTraceback = true;
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, entry.status);
    const std::vector<FrameShown> frames = framesShown(run.standardError);
    ASSERT_FALSE(frames.empty()) << run.standardError;
    EXPECT_EQ(frames.front().routine, entry.firstRoutine) << run.standardError;
    const std::string used = options.converter.empty() ? converterPath() : options.converter;
    expectTheProgramsFrames(frames, fs::path(used).filename().string());
  }
}

const std::vector<SiteCase>& shippedProgramCases() {
  static const std::vector<SiteCase> cases = {
      {"a letter in a field of the line just read", kLetterInJ, nullptr, {}, 64, "readSourceLine"},
      {"the disk is full when the first line is written", kGoodSource,
       [](const TempDir& dir) { fs::create_symlink("/dev/full", dir / kTargetName); }, {}, 38, "writeTargetLine"},
      {"the target is a directory", kGoodSource,
       [](const TempDir& dir) { fs::create_directory(dir / kTargetName); }, {}, 30, "openTargetFile"},
  };
  return cases;
}

TEST(TracebackSite, FirstFrameIsTheRoutineThatMetTheFailure) {
  // One case writes to the full device.
  const SharedDeviceTurn turn;
  runSiteCases(shippedProgramCases());
}

TEST(TracebackSite, TheStrippedProgramNamesTheSameFrames) {
  // Stripped as every package carries it: the names come from the table
  // that stripping keeps.
  const SharedDeviceTurn turn;
  runSiteCases(shippedProgramCases(), strippedConverterPath());
}

TEST(FaultTracebackSite, FirstFrameIsTheRoutineThatMetTheFailure) {
  runSiteCases({
      {"the source cannot be released", kGoodSource, nullptr, {refuse("close", 1, kDeviceFault)}, 28, "closeAllFiles"},
      {"the first cut of the target is refused", kGoodSource, nullptr, {refuse("cut", 1, kDeviceFault)}, 38,
       "writeTargetLine"},
      {"a read of the source is refused", kGoodSource, nullptr, {refuse("read", 1, kReadFault)}, 39, "readUntilLine"},
  });
}

}  // namespace
}  // namespace zeph::testing
