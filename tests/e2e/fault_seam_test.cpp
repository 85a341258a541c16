// Every diagnostic that a refused system call brings about, with its exact
// bytes on standard error, its exit status and what the files hold
// afterwards, from the test build of the converter, whose system calls
// refuse on demand: the same table on Linux and for the Windows program
// under Wine. A row that holds on one system only says so. The failures the
// system itself gives on demand are in diagnostics_test.cpp; the control-C
// line is a console event, which no refused call brings about: the console
// event tests show it.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/system_errors.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

enum class On { Both, Linux, Windows };

struct SeamCase {
  const char* name;  // the case's name in the list of tests
  On on;
  std::vector<SeamFault> faults;
  std::string source;
  std::optional<std::string> formerTarget;
  std::function<std::string(const TempDir&)> standardError;
  int status;
  std::optional<std::string> targetAfter;  // none: the target must not exist
  bool keepTraceback = false;
};

void PrintTo(const SeamCase& entry, std::ostream* out) { *out << entry.name; }

const std::string kFormerTarget = times("an older and longer target line\r\n", 20);
const std::string kTwoLines = times(kGoodSource, 2);
const std::string kTwoTargetLines = times(kGoodTarget, 2);

// The diagnostic for the file on `unit`, with the system-error line before
// it when `error` is given.
std::function<std::string(const TempDir&)> fileDiagnostic(int number, std::string_view text, int unit,
                                                      std::optional<SystemError> error = std::nullopt) {
  return [=](const TempDir& dir) {
    return (error ? systemErrorLine(*error) : std::string()) + severeLine(number, text, unit, dir);
  };
}

// The storage a diagnostic's text takes when it may hold a traceback.
constexpr std::size_t kLongestDiagnostic = 16383;

// The length of the conversion error's message line as the program builds
// it, before standard error's text stream adds a CR before its LF: the same
// in every temporary folder, whose names are all of one length.
std::size_t messageLineBytes() {
  const TempDir probe;
  return conversionError(probe).size() - 1;
}

std::vector<SeamCase> cases() {
  const std::string unreadable = std::string(kGoodSource) + std::string(kLetterInJ);
  return {
      // --- Opening ---------------------------------------------------------
      {"SourceNotFound", On::Both, {refuse("open", 1, kNoSuchFile)}, kTwoLines, std::nullopt,
       fileDiagnostic(29, "file not found", kSourceUnit), 29, std::nullopt},
      {"TargetFolderNotFound", On::Both, {refuse("open", 2, kNoSuchFolder)}, kTwoLines, std::nullopt,
       fileDiagnostic(29, "file not found", kTargetUnit), 29, std::nullopt},
      // Refused for lack of rights, the open is tried once more for reading
      // only: refused too, that is the diagnostic.
      {"SourceDenied", On::Both, {refuseFrom("open", 1, kAccessDenied)}, kTwoLines, std::nullopt,
       fileDiagnostic(9, "permission to access file denied", kSourceUnit), 9, std::nullopt},
      {"TargetDenied", On::Both, {refuseFrom("open", 2, kAccessDenied)}, kTwoLines, kFormerTarget,
       fileDiagnostic(9, "permission to access file denied", kTargetUnit), 9, kFormerTarget},
      // Let through, the run goes on: a source read-only is read as usual, a
      // target read-only stops the run at the first line to write.
      {"SourceReadOnly", On::Both, {refuse("open", 1, kAccessDenied)}, kTwoLines, std::nullopt,
       [](const TempDir&) { return std::string(); }, 0, kTwoTargetLines},
      {"TargetOnAReadOnlyMedium", On::Both, {refuse("open", 2, kReadOnlyMedium)}, kTwoLines, kFormerTarget,
       fileDiagnostic(47, "write to READONLY file", kTargetUnit), 47, kFormerTarget},
      {"TargetOnAReadOnlyMediumAndNoLineToWrite", On::Both, {refuse("open", 2, kReadOnlyMedium)},
       std::string(kDroppedSource), kFormerTarget, [](const TempDir&) { return std::string(); }, 0, kFormerTarget},
      {"SourceExistsWhereNoneMay", On::Both, {refuse("open", 1, kAlreadyExists)}, kTwoLines, std::nullopt,
       fileDiagnostic(10, "cannot overwrite existing file", kSourceUnit), 10, std::nullopt},
      {"NoHandleLeftForTheTarget", On::Both, {refuse("open", 2, kTooManyOpen)}, kTwoLines, std::nullopt,
       fileDiagnostic(30, "open failure", kTargetUnit), 30, std::nullopt},
      {"SourceDeviceFails", On::Both, {refuse("open", 1, kDeviceFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(30, "open failure", kSourceUnit, kDeviceFault), 30, std::nullopt},
      {"SourceDeviceMissing", On::Both, {refuse("open", 1, kNoDevice)}, kTwoLines, std::nullopt,
       fileDiagnostic(42, "no such device", kSourceUnit), 42, std::nullopt},
      {"TargetNameMalformed", On::Both, {refuse("open", 2, kBadName)}, kTwoLines, std::nullopt,
       fileDiagnostic(43, "file name specification error", kTargetUnit), 43, std::nullopt},
      // Windows has no words of its own for want of memory at an open.
      {"NoMemoryToOpenTheSource", On::Linux, {refuse("open", 1, kNoMemory)}, kTwoLines, std::nullopt,
       [](const TempDir&) { return severeLine(41, "insufficient virtual memory"); }, 41, std::nullopt},
      {"NoMemoryToOpenTheSource", On::Windows, {refuse("open", 1, kNoMemory)}, kTwoLines, std::nullopt,
       fileDiagnostic(30, "open failure", kSourceUnit, kNoMemory), 30, std::nullopt},
      // Without its full name, a file is named by its fixed name alone.
      {"SourceWithoutItsFullName", On::Both, {refuse("full-name", 1)}, unreadable, std::nullopt,
       [](const TempDir&) { return severeLine(64, "input conversion error", kSourceUnit, kSourceName); }, 64,
       std::string(kGoodTarget)},
      {"TargetWithoutItsFullName", On::Both, {refuse("full-name", 2), refuse("write", 1, kDiskFull)}, kTwoLines,
       std::nullopt,
       [](const TempDir&) {
         return systemErrorLine(kDiskFull) + severeLine(38, "error during write", kTargetUnit, kTargetName);
       },
       38, ""},

      // --- Reading ---------------------------------------------------------
      {"FirstReadFails", On::Both, {refuse("read", 1, kReadFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(39, "error during read", kSourceUnit, kReadFault), 39, ""},
      {"ReadAfterTheLinesFails", On::Both, {refuse("read", 2, kReadFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(39, "error during read", kSourceUnit, kReadFault), 39, kTwoTargetLines},
      {"UnreadableField", On::Both, {}, unreadable, std::nullopt,
       [](const TempDir& dir) { return conversionError(dir); }, 64, std::string(kGoodTarget)},
      {"NoMemoryForTheSourcesBlock", On::Both, {refuseMemoryOf(kReadBlockBytes)}, kTwoLines, std::nullopt,
       [](const TempDir&) { return severeLine(41, "insufficient virtual memory"); }, 41, ""},

      // --- Writing ---------------------------------------------------------
      {"FifthLineFindsTheDiskFull", On::Both, {refuse("write", 5, kDiskFull)}, times(kGoodSource, 6), kFormerTarget,
       fileDiagnostic(38, "error during write", kTargetUnit, kDiskFull), 38, times(kGoodTarget, 4)},
      {"RefusalWithoutASystemText", On::Both, {refuse("write", 1, kNoText)}, kTwoLines, std::nullopt,
       fileDiagnostic(38, "error during write", kTargetUnit, kNoText), 38, ""},
      // A write the system cuts short is continued with the rest.
      {"ShortWritesAreContinued", On::Both, {shortWrite(1, 10)}, times(kGoodSource, 3), kFormerTarget,
       [](const TempDir&) { return std::string(); }, 0, times(kGoodTarget, 3)},
      // The first line is in place over the former content, which stays.
      {"FirstCutRefused", On::Both, {refuse("cut", 1, kFileTooLarge)}, kTwoLines, kFormerTarget,
       fileDiagnostic(38, "error during write", kTargetUnit, kFileTooLarge), 38,
       std::string(kGoodTarget) + kFormerTarget.substr(kGoodTarget.size())},

      // --- Closing: the first refusal ends the process -----------------------
      {"SourceCannotBeReleased", On::Both, {refuse("close", 1, kDeviceFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(28, "CLOSE error", kSourceUnit), 28, kTwoTargetLines},
      {"TargetCannotBeReleased", On::Both, {refuse("close", 2, kDeviceFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(28, "CLOSE error", kTargetUnit), 28, kTwoTargetLines},
      {"NoFileCanBeReleased", On::Both, {refuseFrom("close", 1, kDeviceFault)}, kTwoLines, std::nullopt,
       fileDiagnostic(28, "CLOSE error", kSourceUnit), 28, kTwoTargetLines},
      // The files are closed after the diagnostic that stops the run.
      {"RefusedWriteThenTheSourceCannotBeReleased", On::Both,
       {refuse("write", 2, kDiskFull), refuse("close", 1, kDeviceFault)}, kTwoLines, std::nullopt,
       [](const TempDir& dir) {
         return systemErrorLine(kDiskFull) + writeError(dir) + severeLine(28, "CLOSE error", kSourceUnit, dir);
       },
       28, std::string(kGoodTarget)},
      {"UnreadableFieldThenTheTargetCannotBeReleased", On::Both, {refuse("close", 2, kDeviceFault)}, unreadable,
       std::nullopt,
       [](const TempDir& dir) { return conversionError(dir) + severeLine(28, "CLOSE error", kTargetUnit, dir); }, 28,
       std::string(kGoodTarget)},

      // --- The process itself --------------------------------------------------
      // The console events cannot be set up: the run converts all the same.
      {"NoConsoleEventsStillConverts", On::Both, {refuseFrom("console-events", 1)}, kTwoLines, std::nullopt,
       [](const TempDir&) { return std::string(); }, 0, kTwoTargetLines},
      // Short of memory for a whole diagnostic, the message line alone, in
      // storage of its own length, and no traceback; not even that, the
      // message number alone, without a line end.
      {"NoRoomForAWholeDiagnostic", On::Both, {refuseMemoryOf(kLongestDiagnostic)}, unreadable, std::nullopt,
       [](const TempDir& dir) { return conversionError(dir); }, 64, std::string(kGoodTarget), true},
      {"NoRoomForTheMessageLine", On::Both, {refuseMemoryOf(kLongestDiagnostic), refuseMemoryOf(messageLineBytes())},
       unreadable, std::nullopt, [](const TempDir&) { return std::string("64"); }, 64, std::string(kGoodTarget), true},
      // Without a walk of the stack, the message line comes without its
      // traceback block.
      {"NoStackWalk", On::Both, {refuse("stack-walk", 1)}, unreadable, std::nullopt,
       [](const TempDir& dir) { return conversionError(dir); }, 64, std::string(kGoodTarget), true},
      // The system-error line and the diagnostic are two writes: the first
      // refused, the second still comes; both refused, the status still
      // tells the failure.
      {"SystemErrorLineGoesNowhere", On::Both, {refuse("standard-error", 1), refuse("write", 1, kDiskFull)},
       kTwoLines, std::nullopt, [](const TempDir& dir) { return writeError(dir); }, 38, ""},
      {"StandardErrorTakesNothing", On::Both, {refuseFrom("standard-error", 1), refuse("write", 1, kDiskFull)},
       kTwoLines, std::nullopt, [](const TempDir&) { return std::string(); }, 38, ""},
  };
}

std::vector<SeamCase> casesOfThisSystem() {
  std::vector<SeamCase> chosen;
  for (SeamCase& entry : cases()) {
    if (entry.on == On::Both || (entry.on == On::Windows) == kWindowsConverter) chosen.push_back(std::move(entry));
  }
  return chosen;
}

class EveryDiagnostic : public ::testing::TestWithParam<SeamCase> {};

TEST_P(EveryDiagnostic, ShowsItsBytesAndStatusAndLeavesTheFiles) {
  const SeamCase& entry = GetParam();
  TempDir dir;
  dir.write(kSourceName, entry.source);
  if (entry.formerTarget) dir.write(kTargetName, *entry.formerTarget);
  RunOptions options = withSeamFaults(entry.faults);
  options.keepTraceback = entry.keepTraceback;
  const RunResult run = runConverter(dir.path(), options);
  EXPECT_EQ(run.standardError, entry.standardError(dir));
  EXPECT_EQ(run.exitStatus, entry.status);
  EXPECT_EQ(run.standardOutput, "");
  if (entry.targetAfter) {
    ASSERT_TRUE(dir.exists(kTargetName));
    EXPECT_EQ(dir.read(kTargetName), *entry.targetAfter);
  } else {
    EXPECT_FALSE(dir.exists(kTargetName)) << "the target was created";
  }
  EXPECT_EQ(dir.read(kSourceName), entry.source);
}

INSTANTIATE_TEST_SUITE_P(FaultSeam, EveryDiagnostic, ::testing::ValuesIn(casesOfThisSystem()),
                         [](const ::testing::TestParamInfo<SeamCase>& info) { return info.param.name; });

// A setting the seam cannot read stops the test build before it does
// anything, so that a mistyped case fails instead of passing for want of a
// fault.
TEST(FaultSeamSetting, AnUnreadableSettingStopsTheRunUntouched) {
  constexpr int kUnreadableSetting = 125;
  for (const char* setting :
       {"write", "reading:1:5", "write:1", "write:1:0", "write:0:5", "write:1:5x", "console-events:1:5",
        "write:1:5,write:2:5", "write:1:5,", "short-write:1", "short-write:1:-3", "memory-size:", "memory-size:12+",
        "memory:1:5", "hold-write:1", "hold-write:1:300:long", "hold-write:1:300:short", "hold-cut:1:300:short",
        "hold-write:1:300:0"}) {
    SCOPED_TRACE(setting);
    TempDir dir;
    dir.write(kSourceName, kGoodSource);
    RunOptions options;
    options.converter = faultyConverterPath();
    options.environment = {{"ZEPH_SEAM_FAULTS", setting}};
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, kUnreadableSetting);
    EXPECT_TRUE(run.standardError.starts_with("zeph2morva_faulty: cannot read ZEPH_SEAM_FAULTS=")) << run.standardError;
    EXPECT_FALSE(dir.exists(kTargetName));
  }
}

}  // namespace
}  // namespace zeph::testing
