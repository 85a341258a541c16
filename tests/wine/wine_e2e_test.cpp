// The Windows program under Wine, where Windows differs from Linux: full
// names with a drive and backslashes, the system's own texts, a sharing
// conflict with a second Windows process, the read-only attribute, a
// directory where a file should be, the exit status that the Linux parent
// sees, standard error handles that name no stream, and control-C. The
// conversion itself is checked by the shared end-to-end tests built into
// the same program.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/system_errors.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

// Windows error codes whose texts the tests ask the system for.
constexpr int kInvalidHandle = 6;
constexpr int kSharingViolation = 32;
constexpr int kDiskFull = 112;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- Wine itself -----------------------------------------------------------

struct Finished {
  int status = -1;
  std::string output;
};

// Runs a program with standard input and error on /dev/null and waits for
// it, keeping what it writes to standard output when asked to.
Finished runQuietly(const std::vector<std::string>& command, bool keepOutput = true) {
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(keepOutput ? output[1] : nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(output[1]);
  Finished finished;
  char block[4096];
  for (ssize_t count; (count = read(output[0], block, sizeof block)) != 0;) {
    if (count > 0) finished.output.append(block, static_cast<std::size_t>(count));
    if (count < 0 && errno != EINTR) break;
  }
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  return finished;
}

// One Wine server for every run, started with its streams away from the
// pipes the tests read (a server that inherited them would keep them open
// after the program ends). Under root it runs without the right to ignore
// file permissions, so that a read-only file is read-only for Windows too.
class WineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("WINEDEBUG", "-all", 1);
    std::vector<std::string> server = {"wineserver", "-p"};
    if (geteuid() == 0) {
      server.insert(server.begin(), {"setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner", "--"});
    }
    // Exits at once, whether it started a server or found one running.
    runQuietly(server, false);
    // The first program makes a missing prefix, noisily, and starts Wine's
    // own services, which stay and keep the streams they were given: none.
    ASSERT_EQ(runQuietly({ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "text", "2"}, false).status, 0) << "Wine does not run";
  }
};

const auto* const kWine = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

// The system-error line as standard error receives it, with the system's
// own text for the code.
std::string systemLine(int code) {
  const std::optional<std::string> text = windowsSystemText(code);
  EXPECT_TRUE(text) << "the system has no text for " << code;
  return systemErrorLine(text.value_or(""));
}

// A second Windows process that holds a file open for reading and shares it
// only for reading, until it is let go.
class Holder {
 public:
  explicit Holder(const std::string& windowsName) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    process_ = fork();
    if (process_ == 0) {
      const int nothing = open("/dev/null", O_WRONLY);
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(nothing, STDERR_FILENO);
      execl(ZEPH2MORVA_WINE, ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "hold", windowsName.c_str(), nullptr);
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    release_ = input[1];
    char block[256];
    ssize_t count = 0;
    while (!said_.ends_with('\n') && (count = read(output[0], block, sizeof block)) > 0) {
      said_.append(block, static_cast<std::size_t>(count));
    }
    close(output[0]);
  }
  ~Holder() { letGo(); }

  const std::string& said() const { return said_; }

  int letGo() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    int status = 0;
    if (process_ > 0) {
      while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
      }
      process_ = -1;
    }
    return status;
  }

 private:
  pid_t process_ = -1;
  int release_ = -1;
  std::string said_;
};

// --- Names ------------------------------------------------------------------

TEST(WindowsNames, TheFullNameHasTheDriveAndBackslashesUpTo255Characters) {
  // Wine shows the Linux tree as drive Z:, so the full name is two bytes
  // longer than the Linux path: "Z:" + cwd + "\" + the 22 bytes of the name.
  struct Case {
    std::size_t fullNameLength;
    bool fullNameShown;
  };
  for (const Case c : {Case{120, true}, Case{255, true}, Case{256, false}}) {
    SCOPED_TRACE(c.fullNameLength);
    TempDir dir;
    const std::size_t cwdLength = c.fullNameLength - 2 - 1 - kSourceName.size();
    const std::string base = fs::canonical(dir.path()).string();
    ASSERT_LT(base.size() + 1, cwdLength);
    const fs::path folder = fs::path(base) / std::string(cwdLength - base.size() - 1, 'd');
    fs::create_directory(folder);
    std::string name = "Z:" + folder.string() + "\\" + std::string(kSourceName);
    for (char& byte : name) byte = byte == '/' ? '\\' : byte;
    ASSERT_EQ(name.size(), c.fullNameLength);

    const std::string source = std::string(kGoodSource) + std::string(kLetterInJ);
    std::ofstream(folder / kSourceName, std::ios::binary) << source;
    const RunResult run = runConverter(folder);
    EXPECT_EQ(run.standardError,
              severeLine(64, "input conversion error", kSourceUnit, c.fullNameShown ? name : std::string(kSourceName)));
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(readFile(folder / kTargetName), kGoodTarget);
  }
}

// --- Opening refused by the system itself ------------------------------------

TEST(WindowsOpenRefusals, ADirectoryIsNoFileToOpen) {
  // Windows refuses a directory as access denied, even for reading alone.
  for (const int unit : {kSourceUnit, kTargetUnit}) {
    SCOPED_TRACE(unit);
    TempDir dir;
    if (unit == kSourceUnit) {
      fs::create_directory(dir / kSourceName);
    } else {
      dir.write(kSourceName, kGoodSource);
      fs::create_directory(dir / kTargetName);
    }
    const RunResult run = runConverter(dir.path());
    EXPECT_EQ(run.standardError, severeLine(9, "permission to access file denied", unit, dir));
    EXPECT_EQ(run.exitStatus, 9);
    if (unit == kSourceUnit) {
      EXPECT_FALSE(dir.exists(kTargetName));
    } else {
      EXPECT_EQ(dir.read(kSourceName), kGoodSource);
    }
  }
}

TEST(WindowsOpenRefusals, SourceHeldByAnotherProcessWithoutWriteSharing) {
  TempDir dir;
  dir.write(kSourceName, kGoodSource);
  const std::string expectedSystemLine = systemLine(kSharingViolation);
  Holder holder(shownFullName(dir / kSourceName));
  ASSERT_EQ(holder.said(), "held\n");

  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(holder.letGo(), 0);
  EXPECT_EQ(run.standardError,
            expectedSystemLine + severeLine(30, "open failure", kSourceUnit, dir));
  EXPECT_EQ(run.exitStatus, 30);
  EXPECT_FALSE(dir.exists(kTargetName)) << "the target was touched";
  EXPECT_EQ(dir.read(kSourceName), kGoodSource);

  // Let go, the same source converts.
  const RunResult again = runConverter(dir.path());
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
}

TEST(WindowsOpenRefusals, ReadOnlyFilesTakeTheReadOnlyFallBack) {
  // Wine gives a file without write permission the read-only attribute.
  const auto makeReadOnly = [](const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  };
  const std::string oldTarget = "an older target\r\n";
  struct Case {
    const char* what;
    bool readOnlySource;
    bool readOnlyTarget;
    std::string source;
    int status;
    std::string targetAfter;
  };
  const Case cases[] = {
      {"read-only source is read as usual", true, false, times(kGoodSource, 2), 0, times(kGoodTarget, 2)},
      {"read-only target and a converted line", false, true, std::string(kDroppedSource) + std::string(kGoodSource),
       47, oldTarget},
      {"read-only target and no converted line", false, true, std::string(kDroppedSource), 0, oldTarget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write(kSourceName, c.source);
    if (c.readOnlySource) makeReadOnly(dir / kSourceName);
    if (c.readOnlyTarget) {
      dir.write(kTargetName, oldTarget);
      makeReadOnly(dir / kTargetName);
    }
    const RunResult run = runConverter(dir.path());
    EXPECT_EQ(run.exitStatus, c.status)
        << "a wine server that runs as root with CAP_DAC_OVERRIDE lets Windows write read-only files";
    EXPECT_EQ(run.standardError,
              c.status == 0 ? std::string() : severeLine(47, "write to READONLY file", kTargetUnit, dir));
    EXPECT_EQ(dir.read(kTargetName), c.targetAfter);
    EXPECT_EQ(dir.read(kSourceName), c.source);
  }
}

// --- Writing refused by the system itself --------------------------------------

TEST(WindowsWriteRefusals, TheSystemsTextThenErrorDuringWrite) {
  struct Case {
    const char* device;
    int systemError;
  };
  // A full device takes no byte; the null device takes the line but
  // cannot be cut.
  for (const Case c : {Case{"/dev/full", kDiskFull}, Case{"/dev/null", kInvalidHandle}}) {
    SCOPED_TRACE(c.device);
    TempDir dir;
    dir.write(kSourceName, times(kGoodSource, 3));
    fs::create_symlink(c.device, dir / kTargetName);
    const std::string expectedSystemLine = systemLine(c.systemError);
    const RunResult run = runConverter(dir.path());
    EXPECT_EQ(run.standardError, expectedSystemLine + writeError(dir));
    EXPECT_EQ(run.exitStatus, 38);
    EXPECT_EQ(dir.read(kSourceName), times(kGoodSource, 3));
  }
}

// --- Exit statuses ------------------------------------------------------------------

TEST(WindowsExitStatus, AWindowsParentSeesTheWholeCodeALinuxParentItsLowByte) {
  struct Case {
    const char* what;
    std::string source;
    bool readOnlyTarget;
    const char* windowsStatus;
    int linuxStatus;
  };
  const Case cases[] = {
      {"normal end", times(kGoodSource, 2), false, "exit 0x00000000\n", 0},
      {"input conversion error", std::string(kLetterInJ), false, "exit 0xC0000040\n", 64},
      {"write to a read-only target", std::string(kGoodSource), true, "exit 0xC000002F\n", 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write(kSourceName, c.source);
    if (c.readOnlyTarget) {
      dir.write(kTargetName, "");
      fs::permissions(dir / kTargetName, fs::perms::all, fs::perm_options::remove);
      fs::permissions(dir / kTargetName, fs::perms::owner_read, fs::perm_options::add);
    }
    const Finished windowsParent =
        runQuietly({ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "run", shownFullName(dir.path()), shownFullName(converterPath())});
    EXPECT_EQ(windowsParent.status, 0);
    EXPECT_EQ(windowsParent.output, c.windowsStatus);
    EXPECT_EQ(runConverter(dir.path()).exitStatus, c.linuxStatus);
  }
}

// --- Standard error ----------------------------------------------------------------

TEST(WindowsStandardError, AHandleThatNamesNoStreamTakesNoDiagnosticAnywhere) {
  // A Windows parent chooses the child's standard error. Whatever names no
  // stream (none, INVALID_HANDLE_VALUE, a stale value that a file of the run
  // could take) must take the diagnostic nowhere: the source and the target
  // keep their bytes and the status still tells the failure. Wine hands the
  // last two on as none; Windows hands them on as they are. A pipe shows
  // that a real stream still gets the line.
  const std::string source = std::string(kGoodSource) + std::string(kLetterInJ);
  for (const char* error : {"pipe", "none", "invalid", "closed"}) {
    SCOPED_TRACE(error);
    TempDir dir;
    dir.write(kSourceName, source);
    const Finished parent =
        runQuietly({"env", "FOR_DISABLE_STACK_TRACE=1", ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "run",
                    shownFullName(dir.path()), shownFullName(converterPath()), error});
    EXPECT_EQ(parent.status, 0);
    const std::string diagnostic = std::string_view(error) == "pipe" ? conversionError(dir) : "";
    EXPECT_EQ(parent.output, "exit 0xC0000040\n" + diagnostic);
    EXPECT_EQ(dir.read(kSourceName), source);
    EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
  }
}

// --- The traceback ----------------------------------------------------------------

TEST(WindowsTraceback, FollowsASevereLineUnlessSwitchedOff) {
  struct Case {
    std::optional<std::string> setting;
    bool block;
  };
  for (const Case& c : {Case{std::nullopt, true}, Case{"0", true}, Case{"", true}, Case{"yes", false},
                        Case{"1", false}, Case{"TRUE", false}}) {
    SCOPED_TRACE(c.setting.value_or("(not set)"));
    TempDir dir;
    dir.write(kSourceName, kLetterInJ);
    RunOptions options;
    options.keepTraceback = true;
    if (c.setting) options.environment = {{"FOR_DISABLE_STACK_TRACE", *c.setting}};
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 64);
    const std::string line = conversionError(dir);
    ASSERT_TRUE(run.standardError.starts_with(line)) << run.standardError;
    const std::string block = run.standardError.substr(line.size());
    if (!c.block) {
      EXPECT_EQ(block, "");
      continue;
    }
    ASSERT_TRUE(block.starts_with(kTracebackHeading)) << block;
    // Frame lines: image, program counter, routine, line and source, each
    // line ended by CR LF; this program's own frames are among them.
    std::size_t frames = 0;
    bool ownFrame = false;
    for (std::size_t at = kTracebackHeading.size(); at < block.size(); ++frames) {
      const std::size_t end = block.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << block;
      const std::string frame = block.substr(at, end - at);
      EXPECT_EQ(frame.find('\n'), std::string::npos) << frame;
      EXPECT_TRUE(frame.ends_with("  Unknown  Unknown")) << frame;
      ownFrame = ownFrame || frame.starts_with("zeph2morva.exe     ");
      at = end + 2;
    }
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, 20u);
    EXPECT_TRUE(ownFrame) << block;
  }
}

// The routines of the Windows program by the address each begins at, from
// its symbol table. The program is loaded where it asks to be, as Wine does
// for a program's own image, so these are the addresses it runs at.
std::map<std::uint64_t, std::string> routinesOfTheProgram() {
  const Finished listing = runQuietly({ZEPH_CROSS_NM, "--demangle", "--defined-only", converterPath()});
  std::map<std::uint64_t, std::string> routines;
  std::istringstream lines(listing.output);
  // "0000000140003850 T zeph::convert::readSourceLine(...)": code only.
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 19 && (line[17] == 'T' || line[17] == 't')) {
      routines[std::stoull(line.substr(0, 16), nullptr, 16)] = line.substr(19);
    }
  }
  return routines;
}

// The routine that holds the first frame of the block in the standard error
// text. The frame's program counter is where its call returns to; the call
// itself is a byte earlier, in the routine even when the call is its last
// instruction.
std::string firstRoutineShown(const std::string& standardError, const std::map<std::uint64_t, std::string>& routines) {
  const std::size_t first = standardError.find(kTracebackHeading);
  if (first == std::string::npos) return "(no traceback)";
  const std::size_t counter = first + kTracebackHeading.size() + 19;
  const std::uint64_t programCounter =
      std::stoull(standardError.substr(counter, standardError.find("  ", counter) - counter), nullptr, 16);
  const auto after = routines.upper_bound(programCounter - 1);
  return after == routines.begin() ? "(outside the program)" : std::prev(after)->second;
}

TEST(WindowsTraceback, FirstFrameIsTheRoutineThatMetTheFailure) {
  const auto routines = routinesOfTheProgram();
  ASSERT_FALSE(routines.empty()) << "no symbols in " << converterPath();
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    int status;
    std::string_view routine;
  };
  const Case cases[] = {
      {"a letter in a field of the line just read",
       [](const TempDir& dir) { dir.write(kSourceName, kLetterInJ); }, 64, "zeph::convert::readSourceLine("},
      {"a directory where the target should be",
       [](const TempDir& dir) {
         dir.write(kSourceName, kGoodSource);
         fs::create_directory(dir / kTargetName);
       },
       9, "zeph::convert::openTargetFile("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    RunOptions options;
    options.keepTraceback = true;
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_TRUE(firstRoutineShown(run.standardError, routines).starts_with(c.routine))
        << firstRoutineShown(run.standardError, routines) << "\n" << run.standardError;
  }
}

// --- Console events ---------------------------------------------------------------

TEST(WindowsConsoleEvents, ControlCEndsTheRunWithItsLineAsAnInterruption) {
  // Wine turns an interrupt signal into the console's control-C event. The
  // source is a named pipe, so the run waits for more input when it comes.
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
  RunOptions options;
  options.keepTraceback = true;  // an event never brings one
  options.whileRunning = feedPipe(dir / kSourceName, dir / kTargetName, times(kGoodSource, 2), 2 * kTargetLineBytes,
                                  {SIGINT}, std::chrono::seconds(30));
  const RunResult run = runConverter(dir.path(), options);
  // The system's status for a program ended by control-C, 0xC000013A, of
  // which a Linux parent sees the low byte: never the 0 of a finished run.
  constexpr int kEndedByControlCLowByte = 0x3A;
  EXPECT_EQ(run.killedBy, 0);
  EXPECT_EQ(run.exitStatus, kEndedByControlCLowByte);
  EXPECT_EQ(run.standardError, eventLine("control-C"));
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2));
}

// The Linux process of the converter that a Windows parent started: its
// command begins with the program, and its environment carries the run's
// tag. 0 when there is none.
pid_t converterProcessOf(const std::string& tag) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = readFile(entry.path() / "cmdline");
    const std::string program = command.substr(0, command.find('\0'));
    if (!program.ends_with("zeph2morva.exe")) continue;
    const std::string environment = readFile(entry.path() / "environ");
    if (environment.find('\0' + tag + '\0') != std::string::npos || environment.starts_with(tag + '\0')) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

TEST(WindowsConsoleEvents, ControlCSwitchedOffByTheParentIsNoEvent) {
  // A Windows parent starts the converter with control-C switched off: in a
  // process group of its own, or turned off in the parent, which the child
  // inherits. Wine then delivers no control-C for the interrupt signal: the
  // run takes the next line and ends when a control-Z line ends its source
  // (a named pipe, which the Windows program holds open for writing too, so
  // it never ends by itself). Started as usual, the same signal ends the run.
  struct Case {
    const char* how;  // the helper's way of starting, "run" for the usual one
    bool event;
  };
  for (const Case& c : {Case{"group", false}, Case{"ignored", false}, Case{"run", true}}) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0600), 0);
    const std::string tag = "ZEPH_QUIET_RUN=" + dir.path().string();
    const pid_t parent = fork();
    if (parent == 0) {
      const int output = open((dir / "parent-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int error = open((dir / "parent-error").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(error, STDERR_FILENO);
      putenv(const_cast<char*>(tag.c_str()));
      setenv("FOR_DISABLE_STACK_TRACE", "1", 1);
      const std::string folder = shownFullName(dir.path());
      const std::string program = shownFullName(converterPath());
      if (std::string_view(c.how) == "run") {
        execl(ZEPH2MORVA_WINE, ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "run", folder.c_str(), program.c_str(), nullptr);
      } else {
        execl(ZEPH2MORVA_WINE, ZEPH2MORVA_WINE, ZEPH_WINE_HELPER, "quiet", folder.c_str(), program.c_str(), c.how,
              nullptr);
      }
      _exit(127);
    }
    ASSERT_GT(parent, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const int pipe = openPipeOnceRead(dir / kSourceName, deadline);
    EXPECT_GE(pipe, 0) << "the converter never opened its source";
    const std::string lines = times(kGoodSource, 2);
    EXPECT_EQ(write(pipe, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_TRUE(waitUntilHolds(dir / kTargetName, 2 * kGoodTarget.size(), deadline)) << "the lines never arrived";
    const pid_t converter = converterProcessOf(tag);
    EXPECT_GT(converter, 0) << "no converter process";
    if (converter > 0) kill(converter, SIGINT);
    if (!c.event) {
      EXPECT_EQ(write(pipe, kGoodSource.data(), kGoodSource.size()), static_cast<ssize_t>(kGoodSource.size()));
      EXPECT_TRUE(waitUntilHolds(dir / kTargetName, 3 * kGoodTarget.size(), deadline))
          << "the line after the signal never arrived";
      const std::string endOfSource = "\x1a\r\n";
      EXPECT_EQ(write(pipe, endOfSource.data(), endOfSource.size()), static_cast<ssize_t>(endOfSource.size()));
    }
    // Should the run outlive its end, it would wait for ever: stop it.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(parent), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended.si_pid == 0 && converter > 0) kill(converter, SIGKILL);
    int status = 0;
    waitpid(parent, &status, 0);
    if (pipe >= 0) close(pipe);
    EXPECT_EQ(readFile(dir / "parent-output"), c.event ? "exit 0xC000013A\n" : "exit 0x00000000\n");
    EXPECT_EQ(readFile(dir / "parent-error"), c.event ? eventLine("control-C") : "");
    EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, c.event ? 2 : 3));
  }
}

TEST(WindowsConsoleEvents, ControlCAtRandomMomentsLeavesWholeLinesOrTheFormerTarget) {
  // Control-C at moments spread over a busy run over a former target, whose
  // lines cross page edges of the file. The event comes on a thread of the
  // system's own, which waits for a target write in progress before it
  // closes the files: the target holds whole lines of this run, never part
  // of a line or the former target's rest. Some events must find the run
  // writing.
  constexpr int kKeptLines = 40000;
  constexpr int kAttempts = 12;
  const std::string source = times(kGoodSource, kKeptLines);
  const std::string complete = times(kGoodTarget, kKeptLines);
  const std::string former = times(std::string(kGoodTarget.size() - 2, '7') + "\r\n", kKeptLines + 1000);
  std::chrono::steady_clock::duration fullRun{};
  {
    TempDir dir;
    dir.write(kSourceName, source);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runConverter(dir.path()).exitStatus, 0);
    fullRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(dir.read(kTargetName), complete);
  }
  std::mt19937 random(2212);
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() / 2);
  constexpr int kEndedByControlCLowByte = 0x3A;
  int whileWriting = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    dir.write(kSourceName, source);
    dir.write(kTargetName, former);
    RunOptions options;
    options.keepTraceback = true;
    options.timeout = std::chrono::seconds(60);
    const auto delay = std::chrono::microseconds(moment(random));
    options.whileRunning = [&dir, delay](pid_t child) {
      // Once the first line is written, the events are the handler's.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      const auto firstLineWritten = [&dir] {
        std::ifstream in(dir / kTargetName, std::ios::binary);
        std::string first(kGoodTarget.size(), '\0');
        in.read(first.data(), static_cast<std::streamsize>(first.size()));
        return first == kGoodTarget;
      };
      while (!firstLineWritten() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      std::this_thread::sleep_for(delay);
      kill(child, SIGINT);
    };
    const RunResult run = runConverter(dir.path(), options);
    const std::string target = dir.read(kTargetName);
    if (run.exitStatus == 0) {
      // The run ended before the event came.
      EXPECT_EQ(run.standardError, "");
      EXPECT_EQ(target, complete);
      continue;
    }
    EXPECT_EQ(run.exitStatus, kEndedByControlCLowByte);
    EXPECT_EQ(run.standardError, eventLine("control-C"));
    ++whileWriting;
    EXPECT_EQ(target.size() % kGoodTarget.size(), 0u) << "part of a line: " << target.size() << " bytes";
    EXPECT_TRUE(complete.starts_with(target)) << "not whole lines of this run";
  }
  RecordProperty("events_while_writing", whileWriting);
  EXPECT_GT(whileWriting, 0) << "no event found the run writing";
}

}  // namespace
}  // namespace zeph::testing
