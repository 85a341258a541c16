// The converter started in unusual surroundings: standard streams closed,
// standard error a pipe nobody reads, a limit on the size of files, a
// named pipe or a device as its source, and console events among these.
// Whatever they are, no byte goes into a file it was not meant for, and
// the run ends with its own status.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/shared_device.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(20);

// A source whose second line stops the run with a diagnostic (64).
const std::string kBadSecondLine = std::string(kGoodSource) + std::string(kLetterInJ);

enum class SourceKind {
  File,        // a regular file holding the bytes
  Fifo,        // a named pipe: this test writes the bytes, then closes it
  NullDevice,  // a link to /dev/null
};

struct Surroundings {
  const char* name;
  SourceKind kind;
  std::string source;
  RunOptions options;
  // Sent once the target holds every line of the source (named pipe only).
  int event = 0;
  // What comes of it. Standard error is given the directory the run is in.
  std::string target;
  std::function<std::string(const TempDir&)> standardError;
  int exitStatus;
  int killedBy = 0;
};

std::string nothing(const TempDir&) { return ""; }

RunOptions closing(std::vector<int> streams, bool traceback = false) {
  RunOptions options;
  options.closedStreams = std::move(streams);
  options.keepTraceback = traceback;
  return options;
}

RunOptions readerGone() {
  RunOptions options;
  options.standardErrorReaderGone = true;
  return options;
}

RunOptions fileSizeLimit(rlim_t bytes) {
  RunOptions options;
  options.fileSizeLimit = bytes;
  return options;
}

// Without /dev/null to stand in for it (its open refused by the test
// build's seam), standard error gets a pipe nobody reads.
RunOptions noNullDevice(std::vector<int> streams) {
  RunOptions options = withSeamFaults({refuse("open", 1, kNoSuchFile)});
  options.closedStreams = std::move(streams);
  return options;
}

std::vector<Surroundings> allSurroundings() {
  const std::string good3 = times(kGoodSource, 3);
  return {
      // Without the guard the source would take descriptor 2 and get the
      // diagnostic.
      {"standard error closed", SourceKind::File, kBadSecondLine, closing({STDERR_FILENO}), 0,
       std::string(kGoodTarget), nothing, 64},
      // Without it the target would take descriptor 2 and get the
      // diagnostic and the traceback.
      {"standard output and error closed", SourceKind::File, kBadSecondLine,
       closing({STDOUT_FILENO, STDERR_FILENO}, true), 0, std::string(kGoodTarget), nothing, 64},
      {"standard input and error closed", SourceKind::File, kBadSecondLine,
       closing({STDIN_FILENO, STDERR_FILENO}, true), 0, std::string(kGoodTarget), nothing, 64},
      {"all three closed", SourceKind::File, kBadSecondLine,
       closing({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, true), 0, std::string(kGoodTarget), nothing, 64},
      {"standard error closed, no /dev/null", SourceKind::File, kBadSecondLine, noNullDevice({STDERR_FILENO}), 0,
       std::string(kGoodTarget), nothing, 64},
      // The diagnostic is dropped; the status still tells the failure.
      {"standard error's reader gone", SourceKind::File, kBadSecondLine, readerGone(), 0, std::string(kGoodTarget),
       nothing, 64},
      // Two lines fit; the third is refused with the system's reason.
      {"file-size limit", SourceKind::File, good3, fileSizeLimit(2 * kTargetLineBytes), 0,
       times(kGoodTarget, 2),
       [](const TempDir& dir) { return systemErrorLine("File too large") + writeError(dir); },
       38},
      // The end of a named pipe comes when its writer closes it.
      {"named pipe source", SourceKind::Fifo, good3, {}, 0, times(kGoodTarget, 3), nothing, 0},
      {"/dev/null source", SourceKind::NullDevice, "", {}, 0, "", nothing, 0},
      // The event's line cannot be written; the event's ending stands.
      {"control-C, standard error's reader gone", SourceKind::Fifo, times(kGoodSource, 2), readerGone(), SIGINT,
       times(kGoodTarget, 2), nothing, -1, SIGINT},
      {"control-BREAK, standard error's reader gone", SourceKind::Fifo, times(kGoodSource, 2), readerGone(), SIGQUIT,
       times(kGoodTarget, 2), nothing, 1},
      {"window-CLOSE, standard error's reader gone", SourceKind::Fifo, times(kGoodSource, 2), readerGone(), SIGHUP,
       times(kGoodTarget, 2), nothing, 2},
  };
}

TEST(Surroundings, NoFileIsDamagedAndEveryRunEndsWithItsOwnStatus) {
  for (const Surroundings& row : allSurroundings()) {
    SCOPED_TRACE(row.name);
    std::optional<SharedDeviceTurn> turn;
    TempDir dir;
    RunOptions options = row.options;
    options.timeout = kPatience;
    switch (row.kind) {
      case SourceKind::File:
        dir.write(kSourceName, row.source);
        break;
      case SourceKind::Fifo:
        ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
        options.whileRunning = feedPipe(dir / kSourceName, dir / kTargetName, row.source, row.target.size(),
                                        row.event != 0 ? std::vector<int>{row.event} : std::vector<int>{}, kPatience);
        break;
      case SourceKind::NullDevice:
        turn.emplace();
        fs::create_symlink("/dev/null", dir / kSourceName);
        break;
    }

    const RunResult run = runConverter(dir.path(), options);
    EXPECT_FALSE(run.timedOut) << "the run never ended";
    EXPECT_EQ(run.killedBy, row.killedBy);
    EXPECT_EQ(run.exitStatus, row.exitStatus);
    EXPECT_EQ(run.standardError, row.standardError(dir));
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(dir.read(kTargetName), row.target);
    switch (row.kind) {
      case SourceKind::File:
        EXPECT_EQ(dir.read(kSourceName), row.source);
        break;
      case SourceKind::Fifo:
        EXPECT_TRUE(fs::is_fifo(dir / kSourceName));
        break;
      case SourceKind::NullDevice:
        EXPECT_TRUE(fs::is_symlink(dir / kSourceName));
        EXPECT_TRUE(fs::is_character_file(dir / kSourceName));
        break;
    }
  }
}

}  // namespace
}  // namespace zeph::testing
