// Every way the converter can stop early that Linux brings about on demand,
// through a real fault: the exact bytes on standard error, the exit status
// (the low byte of the condition code, which is the message number) and what
// the files hold afterwards. The failures the system gives only rarely come
// from the test build's fault seam, in fault_seam_test.cpp.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/shared_device.h"
#include "support/system_errors.h"
#include "support/file_lock.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

void expectTarget(const TempDir& dir, const std::optional<std::string>& expected) {
  if (expected) {
    ASSERT_TRUE(dir.exists(kTargetName));
    EXPECT_EQ(dir.read(kTargetName), *expected);
  } else {
    EXPECT_FALSE(dir.exists(kTargetName)) << "the target was created";
  }
}

TEST(Diagnostics, NormalEndIsSilent) {
  TempDir dir;
  dir.write(kSourceName, times(kGoodSource, 3) + std::string(kDroppedSource));
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 3));
}

TEST(Diagnostics, UnreadableFieldStopsAfterTheLinesBefore) {
  for (const std::string_view badLine : {kLetterInJ, kBadSpareDigit}) {
    TempDir dir;
    const std::string source = times(kGoodSource, 2) + std::string(badLine) + std::string(kGoodSource);
    dir.write(kSourceName, source);
    const RunResult run = runConverter(dir.path());
    EXPECT_EQ(run.exitStatus, 64) << badLine;
    EXPECT_EQ(run.standardError, conversionError(dir));
    EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
    EXPECT_EQ(dir.read(kSourceName), source);
  }
}

// --- Opening refused by the system itself --------------------------------

struct OpenCase {
  const char* what;
  std::function<void(const TempDir&)> prepare;
  int unit;
  int number;
  std::string_view text;        // the catalogue text
  std::string_view systemText;  // empty: no system-error line
};

void bindSocketAt(const fs::path& path) {
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(socketFd);  // the socket's name stays behind in the directory
}

TEST(Diagnostics, OpenRefusalsShowTheirDiagnostic) {
  const OpenCase cases[] = {
      {"source is a directory", [](const TempDir& dir) { fs::create_directory(dir / kSourceName); }, kSourceUnit, 30,
       "open failure", "Is a directory"},
      {"source is a symbolic link into a missing directory",
       [](const TempDir& dir) { fs::create_symlink("no-such-directory/source.txt", dir / kSourceName); },
       kSourceUnit, 29, "file not found", ""},
      {"source is a unix socket", [](const TempDir& dir) { bindSocketAt(dir / kSourceName); }, kSourceUnit, 42,
       "no such device", ""},
      {"source leads to a name part longer than the system allows",
       [](const TempDir& dir) { fs::create_symlink(std::string(256, 'n'), dir / kSourceName); }, kSourceUnit, 43,
       "file name specification error", ""},
      {"source is a symbolic link to itself",
       [](const TempDir& dir) { fs::create_symlink(kSourceName, dir / kSourceName); }, kSourceUnit, 30, "open failure",
       "Too many levels of symbolic links"},
      {"target is a directory",
       [](const TempDir& dir) {
         dir.write(kSourceName, kGoodSource);
         fs::create_directory(dir / kTargetName);
       },
       kTargetUnit, 30, "open failure", "Is a directory"},
  };
  for (const OpenCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    TempDir dir;
    entry.prepare(dir);
    const RunResult run = runConverter(dir.path());
    const std::string systemText = entry.systemText.empty() ? "" : systemErrorLine(entry.systemText);
    EXPECT_EQ(run.standardError, systemText + severeLine(entry.number, entry.text, entry.unit, dir));
    EXPECT_EQ(run.exitStatus, entry.number);
    if (entry.unit == kSourceUnit) {
      // Nothing of the target is touched when the source cannot be had.
      EXPECT_FALSE(dir.exists(kTargetName));
    } else {
      EXPECT_EQ(dir.read(kSourceName), kGoodSource);
    }
  }
}

TEST(Diagnostics, SourceLockedByAnotherProcess) {
  TempDir dir;
  dir.write(kSourceName, kGoodSource);
  // This test process is the other holder: a write lock of its own open file
  // description on the whole source.
  const int holder = open((dir / kSourceName).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);

  const RunResult run = runConverter(dir.path());
  close(holder);
  EXPECT_EQ(run.standardError,
            systemErrorLine("Resource temporarily unavailable") + severeLine(30, "open failure", kSourceUnit, dir));
  EXPECT_EQ(run.exitStatus, 30);
  EXPECT_FALSE(dir.exists(kTargetName));
  EXPECT_EQ(dir.read(kSourceName), kGoodSource);
}


TEST(Diagnostics, SecondRunStopsWhileTheFirstHoldsTheFiles) {
  TempDir dir;
  // The first run reads a named pipe that this test holds open for writing,
  // so it waits for more with both files held. A second run in the same
  // directory reads the pipe too (a pipe's lock guards no stored bytes),
  // but must not get the target, and takes nothing from the pipe.
  ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
  RunResult second;
  bool firstHeldTarget = false;
  RunOptions first;
  first.timeout = std::chrono::seconds(20);
  first.whileRunning = [&](pid_t) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const int pipe = openPipeOnceRead(dir / kSourceName, giveUp);
    ASSERT_GE(pipe, 0) << "the first run never opened its source";
    while (!(firstHeldTarget = writeLocked(dir / kTargetName)) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (firstHeldTarget) second = runConverter(dir.path());
    // The first run gets the line and the end of its source.
    EXPECT_EQ(write(pipe, kGoodSource.data(), kGoodSource.size()), static_cast<ssize_t>(kGoodSource.size()));
    close(pipe);
  };
  const RunResult firstRun = runConverter(dir.path(), first);
  ASSERT_TRUE(firstHeldTarget) << "the first run never locked the target";
  EXPECT_EQ(second.standardError,
            systemErrorLine("Resource temporarily unavailable") + severeLine(30, "open failure", kTargetUnit, dir));
  EXPECT_EQ(second.exitStatus, 30);
  EXPECT_EQ(firstRun.standardError, "");
  EXPECT_EQ(firstRun.exitStatus, 0);
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
}

// --- Writing refused by the system itself --------------------------------

TEST(Diagnostics, TargetRefusesTheWriteOrTheCut) {
  struct WriteCase {
    const char* device;
    std::string_view systemText;
  };
  // A full device takes no byte; the null device takes every byte but no
  // cut.
  const WriteCase cases[] = {{"/dev/full", "No space left on device"}, {"/dev/null", "Invalid argument"}};
  for (const WriteCase& entry : cases) {
    SCOPED_TRACE(entry.device);
    const SharedDeviceTurn turn;
    TempDir dir;
    dir.write(kSourceName, times(kGoodSource, 3));
    fs::create_symlink(entry.device, dir / kTargetName);
    const RunResult run = runConverter(dir.path());
    // The name shown is the one the file was opened under.
    EXPECT_EQ(run.standardError, systemErrorLine(entry.systemText) + writeError(dir));
    EXPECT_EQ(run.exitStatus, 38);
  }
}

TEST(Diagnostics, RefusedCutLeavesTheFirstLineOverTheFormerContent) {
  // A sealed memory file cannot shrink but takes writes; the run reaches it
  // through this process's descriptor.
  const int sealed = memfd_create("former-target", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_GE(sealed, 0);
  const std::string former = times("former content of the target\n", 8);
  ASSERT_EQ(write(sealed, former.data(), former.size()), static_cast<ssize_t>(former.size()));
  ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK), 0);

  TempDir dir;
  dir.write(kSourceName, times(kGoodSource, 3));
  fs::create_symlink("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(sealed), dir / kTargetName);
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.standardError, systemErrorLine("Operation not permitted") + writeError(dir));
  EXPECT_EQ(run.exitStatus, 38);

  std::string after(former.size() + 100, '\0');
  const ssize_t count = pread(sealed, after.data(), after.size(), 0);
  close(sealed);
  ASSERT_GE(count, 0);
  after.resize(static_cast<std::size_t>(count));
  EXPECT_EQ(after, std::string(kGoodTarget) + former.substr(kGoodTarget.size()));
}

// --- An unprivileged user facing files it may not write -------------------

TEST(Diagnostics, UnprivilegedUserAndReadOnlyFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as an unprivileged user";
  struct FileSetup {
    std::optional<std::string_view> bytes;  // none: no such file
    fs::perms mode;
  };
  struct PermissionCase {
    const char* what;
    fs::perms directoryMode;
    FileSetup source;
    FileSetup target;
    int status;
    int unit;  // of the diagnostic, when the status is not 0
    std::optional<std::string_view> targetAfter;
  };
  constexpr std::string_view former = "former target content\r\n";
  constexpr auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  constexpr auto everyone = fs::perms::all;
  constexpr auto noWrite = everyone & ~(fs::perms::group_write | fs::perms::others_write);
  const PermissionCase cases[] = {
      {"no target, in a directory the user may not write", noWrite, {kGoodSource, readOnly},
       {std::nullopt, readOnly}, 9, kTargetUnit, std::nullopt},
      {"no source, in a directory the user may not write", noWrite, {std::nullopt, readOnly},
       {std::nullopt, readOnly}, 9, kSourceUnit, std::nullopt},
      {"read-only source", everyone, {kGoodSource, readOnly}, {std::nullopt, readOnly}, 0, 0, kGoodTarget},
      {"read-only target and a line to write", everyone, {kGoodSource, everyone}, {former, readOnly}, 47, kTargetUnit,
       former},
      {"read-only target and no line to write", everyone, {kDroppedSource, everyone}, {former, readOnly}, 0, 0,
       former},
  };
  for (const PermissionCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    TempDir dir;
    for (const auto& [name, setup] : {std::pair{kSourceName, entry.source}, std::pair{kTargetName, entry.target}}) {
      if (!setup.bytes) continue;
      dir.write(name, *setup.bytes);
      fs::permissions(dir / name, setup.mode);
    }
    fs::permissions(dir.path(), entry.directoryMode);
    RunOptions asNobody;
    asNobody.runAs = {kNobodyUser, kNobodyGroup};
    const RunResult run = runConverter(dir.path(), asNobody);

    EXPECT_EQ(run.exitStatus, entry.status);
    if (entry.status == 0) {
      EXPECT_EQ(run.standardError, "");
    } else {
      // Lack of rights has words of its own: no system-error line.
      const std::string_view text =
          entry.status == 9 ? "permission to access file denied" : "write to READONLY file";
      EXPECT_EQ(run.standardError,
                severeLine(entry.status, text, entry.unit, dir));
    }
    if (entry.targetAfter) {
      expectTarget(dir, std::string(*entry.targetAfter));
    } else {
      expectTarget(dir, std::nullopt);
    }
    if (entry.source.bytes) {
      EXPECT_EQ(dir.read(kSourceName), *entry.source.bytes);
    }
  }
}

// --- The name shown --------------------------------------------------------

TEST(Diagnostics, NameIsTheFullPathUpTo255Characters) {
  TempDir dir;
  // Folders under the temporary directory that make the source's full name
  // exactly 255 and 256 characters long.
  const std::size_t base = dir.path().string().size() + 1 + kSourceName.size() + 1;
  ASSERT_LT(base, 250u);
  for (const std::size_t fullLength : {std::size_t{255}, std::size_t{256}}) {
    const fs::path folder = dir / std::string(fullLength - base, 'd');
    fs::create_directory(folder);
    const fs::path source = folder / kSourceName;
    ASSERT_EQ(source.string().size(), fullLength);
    {
      std::ofstream out(source, std::ios::binary);
      out << kLetterInJ;
    }
    const RunResult run = runConverter(folder);
    const fs::path shown = fullLength <= 255 ? source : fs::path(kSourceName);
    EXPECT_EQ(run.standardError, severeLine(64, "input conversion error", kSourceUnit, shown.string())) << fullLength;
    EXPECT_EQ(run.exitStatus, 64);
  }
}

// A user allowed a single process could start no thread: the run needs
// none, and converts.
TEST(Diagnostics, ASingleProcessAllowedStillConverts) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as an unprivileged user";
  TempDir dir;
  dir.write(kSourceName, kGoodSource);
  fs::permissions(dir.path(), fs::perms::all);
  rlimit former{};
  ASSERT_EQ(getrlimit(RLIMIT_NPROC, &former), 0);
  // The limit is inherited by the child and binds it once it is no longer root.
  const rlimit single{1, former.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NPROC, &single), 0);
  RunOptions asNobody;
  asNobody.runAs = {kNobodyUser, kNobodyGroup};
  const RunResult run = runConverter(dir.path(), asNobody);
  ASSERT_EQ(setrlimit(RLIMIT_NPROC, &former), 0);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
}

// The traceback block after a severe message line: its heading, at most 20
// frame lines of the fixed pattern, every line ended by CR LF, all in the
// same write as the message line, as the test build's seam notes every
// write to standard error.
constexpr std::string_view kSeamNotes = "seam-notes";

TEST(FaultTraceback, FollowsTheMessageLineInTheSameWrite) {
  TempDir dir;
  dir.write(kSourceName, std::string(kGoodSource) + std::string(kLetterInJ));
  RunOptions options = withSeamFaults({});
  takeSeamNotes(options, dir / kSeamNotes);
  options.keepTraceback = true;
  const RunResult run = runConverter(dir.path(), options);
  EXPECT_EQ(run.exitStatus, 64);

  const std::string message = conversionError(dir);
  ASSERT_TRUE(run.standardError.starts_with(message)) << run.standardError;
  std::string_view block(run.standardError);
  block.remove_prefix(message.size());
  ASSERT_TRUE(block.starts_with(kTracebackHeading)) << block;
  block.remove_prefix(kTracebackHeading.size());

  const std::regex frame(R"(.{17}  [0-9A-F]{8,16}  .{17}  .{10}  .*)");
  int frames = 0;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    ASSERT_NE(end, std::string_view::npos) << "a line without CR LF: " << block;
    const std::string line(block.substr(0, end));
    EXPECT_TRUE(std::regex_match(line, frame)) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    block.remove_prefix(end + 2);
    ++frames;
  }
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 20);
  EXPECT_EQ(seamNotesOf(dir / kSeamNotes, "standard-error"), std::to_string(run.standardError.size()) + "\n");
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
}

TEST(FaultTraceback, SystemErrorLineIsAWriteOfItsOwnBeforeIt) {
  const SharedDeviceTurn turn;
  TempDir dir;
  dir.write(kSourceName, kGoodSource);
  fs::create_symlink("/dev/full", dir / kTargetName);
  RunOptions options = withSeamFaults({});
  takeSeamNotes(options, dir / kSeamNotes);
  options.keepTraceback = true;
  const RunResult run = runConverter(dir.path(), options);
  EXPECT_EQ(run.exitStatus, 38);
  const std::string system = systemErrorLine("No space left on device");
  ASSERT_TRUE(run.standardError.starts_with(system + writeError(dir) + "Image ")) << run.standardError;
  EXPECT_EQ(seamNotesOf(dir / kSeamNotes, "standard-error"),
            std::to_string(system.size()) + "\n" + std::to_string(run.standardError.size() - system.size()) + "\n");
}

TEST(Traceback, TheEnvironmentSwitchIsReadByTheProgram) {
  struct Case {
    std::string value;
    bool blockShown;
  };
  for (const Case& c : {Case{"yes", false}, Case{"007", false}, Case{"0", true}, Case{"", true}}) {
    SCOPED_TRACE("FOR_DISABLE_STACK_TRACE=" + c.value);
    TempDir dir;
    dir.write(kSourceName, kLetterInJ);
    RunOptions options;
    options.keepTraceback = true;
    options.environment = {{"FOR_DISABLE_STACK_TRACE", c.value}};
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 64);
    if (c.blockShown) {
      EXPECT_TRUE(run.standardError.starts_with(conversionError(dir) + "Image ")) << run.standardError;
    } else {
      EXPECT_EQ(run.standardError, conversionError(dir));
    }
  }
}

}  // namespace
}  // namespace zeph::testing
