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

// The routine column of the block's first frame line, without its padding;
// nothing when standard error holds no block.
std::optional<std::string> firstRoutineShown(const std::string& standardError) {
  const std::size_t heading = standardError.find(kTracebackHeading);
  if (heading == std::string::npos) return std::nullopt;
  const std::size_t first = heading + kTracebackHeading.size();
  const std::string line = standardError.substr(first, standardError.find("\r\n", first) - first);
  static const std::regex frame(R"(.{17}  [0-9A-F]{8,16}  (.{17})  .{10}  .*)");
  std::smatch match;
  if (!std::regex_match(line, match, frame)) return std::nullopt;
  std::string routine = match[1];
  routine.erase(routine.find_last_not_of(' ') + 1);
  return routine;
}

struct SiteCase {
  const char* what;
  std::string_view source;
  std::function<void(const TempDir&)> prepare;
  std::vector<SeamFault> faults;  // none: the shipped program, else the test build with the fault seam
  int status;
  std::string_view firstRoutine;
};

void runSiteCases(const std::vector<SiteCase>& cases) {
  for (const SiteCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    TempDir dir;
    dir.write(kSourceName, entry.source);
    if (entry.prepare) entry.prepare(dir);
    RunOptions options = entry.faults.empty() ? RunOptions{} : withSeamFaults(entry.faults);
    options.keepTraceback = true;
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, entry.status);
    EXPECT_EQ(firstRoutineShown(run.standardError), std::string(entry.firstRoutine)) << run.standardError;
  }
}

TEST(TracebackSite, FirstFrameIsTheRoutineThatMetTheFailure) {
  // One case writes to the full device.
  const SharedDeviceTurn turn;
  runSiteCases({
      {"a letter in a field of the line just read", kLetterInJ, nullptr, {}, 64, "readSourceLine"},
      {"the disk is full when the first line is written", kGoodSource,
       [](const TempDir& dir) { fs::create_symlink("/dev/full", dir / kTargetName); }, {}, 38, "writeTargetLine"},
      {"the target is a directory", kGoodSource,
       [](const TempDir& dir) { fs::create_directory(dir / kTargetName); }, {}, 30, "openTargetFile"},
  });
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
