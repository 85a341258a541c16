// Runs the built converter as its users do: a child process in a chosen
// working directory, its standard error captured, its exit status kept.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace zeph::testing {

struct RunOptions {
  // Extra environment variables; FOR_DISABLE_STACK_TRACE=1 is set unless
  // `keepTraceback` is true, so that the exact bytes can be compared. The
  // switches the converter reads are never taken from the tests' own
  // environment.
  std::vector<std::pair<std::string, std::string>> environment;
  bool keepTraceback = false;
  // Another build of the converter to run in place of the shipped one (the
  // test build with the fault seam); empty: the shipped one.
  std::string converter;
  // Run as this user and group (needs root); for permission tests.
  std::optional<std::pair<uid_t, gid_t>> runAs;
  std::vector<std::string> arguments;
  // Runs in the parent once the child has started, with its process id.
  std::function<void(pid_t)> whileRunning;

  // Surroundings the child is started in. It always starts with every
  // signal at its default action and none blocked, whatever this process
  // has; on top of that:
  // standard streams (0, 1, 2) it starts without,
  std::vector<int> closedStreams;
  // signals it inherits as ignored, as under nohup or in the background,
  std::vector<int> ignoredSignals;
  // standard error a pipe whose reader is already gone (nothing captured),
  bool standardErrorReaderGone = false;
  // a limit on the size of the files it writes, in bytes (RLIMIT_FSIZE).
  std::optional<rlim_t> fileSizeLimit;
  // a limit on its address space, in bytes (RLIMIT_AS).
  std::optional<rlim_t> addressSpaceLimit;
  // A child still running this long after it started is killed (SIGKILL),
  // so that a run that would wait for ever fails its test, never hangs it.
  std::optional<std::chrono::milliseconds> timeout;
};

struct RunResult {
  int exitStatus = -1;   // low 8 bits of the status, or -1 if killed
  int killedBy = 0;      // the signal that ended it, if any
  bool timedOut = false;  // killed for outliving RunOptions::timeout
  std::string standardError;
  std::string standardOutput;
};

std::string converterPath();
// The shipped program stripped, as the packages carry it, and whether it is
// linked static, which decides what its traceback can name (Linux builds).
std::string strippedConverterPath();
bool converterLinkedStatic();

// How a line of the converter's standard output ends: it is a text stream
// on Windows, where LF goes out as CR LF.
#ifdef ZEPH2MORVA_WINE
inline constexpr std::string_view kStandardOutputLineEnd = "\r\n";
#else
inline constexpr std::string_view kStandardOutputLineEnd = "\n";
#endif

// What starts the converter ahead of its own path: nothing for the native
// binary; Wine for the Windows binary, when these tests are built for it;
// qemu-user with the target's library folder for a program built for
// another processor (tests/cross).
std::vector<std::string> converterLauncher();

// The launcher and the converter's path, each quoted for sh, for a test
// that starts the converter through the shell.
std::string converterShellCommand();

// The file's full name as the converter shows it in diagnostics: the path
// itself for the native binary; under Wine, drive Z: and backslashes.
std::string shownFullName(const std::filesystem::path& file);

RunResult runConverter(const std::filesystem::path& directory, const RunOptions& options = {});

// For RunOptions::whileRunning: waits until the child has ended, leaving it
// for runConverter to collect; false if it still runs at the deadline.
bool waitUntilEnded(pid_t child, std::chrono::steady_clock::time_point deadline);

// The unprivileged user tests drop to, when the tests run as root.
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

}  // namespace zeph::testing
