// The Windows platform layer on its own: how the system's reasons for a
// refused open map to diagnostics, the system's texts, the standard error
// handle, the full name and the stack walk.
#include <windows.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "convert/open_refusal.h"
#include "diag/condition_code.h"
#include "platform/files.h"
#include "platform/stack_walk.h"
#include "platform/standard_error.h"
#include "platform/win32/standard_error_handle.h"

namespace zeph {
namespace {

struct RefusalCase {
  DWORD systemError;
  int messageNumber;
  bool systemText;
};

constexpr RefusalCase kRefusalCases[] = {
    {ERROR_FILE_NOT_FOUND, 29, false},   {ERROR_PATH_NOT_FOUND, 29, false},  {ERROR_TOO_MANY_OPEN_FILES, 30, false},
    {ERROR_ACCESS_DENIED, 9, false},     {ERROR_WRITE_PROTECT, 9, false},    {ERROR_INVALID_DRIVE, 42, false},
    {ERROR_BAD_UNIT, 42, false},         {ERROR_FILE_EXISTS, 10, false},     {ERROR_ALREADY_EXISTS, 10, false},
    {ERROR_INVALID_NAME, 43, false},     {ERROR_BAD_PATHNAME, 43, false},    {ERROR_FILENAME_EXCED_RANGE, 43, false},
    {ERROR_SHARING_VIOLATION, 30, true}, {ERROR_LOCK_VIOLATION, 30, true},   {ERROR_NOT_READY, 30, true},
    {ERROR_NOT_ENOUGH_MEMORY, 30, true}, {ERROR_INVALID_PARAMETER, 30, true}, {ERROR_HANDLE_EOF, 30, true},
};

TEST(WindowsOpenRefusal, EachSystemReasonHasItsDiagnostic) {
  for (const RefusalCase& entry : kRefusalCases) {
    const platform::OpenRefusal refusal = platform::openRefusalFor(static_cast<int>(entry.systemError));
    const convert::RefusalDiagnostic refused = convert::diagnosticForRefusal(refusal);
    EXPECT_EQ(refused.failure.code,
              diag::makeCode(diag::Severity::Severe, static_cast<std::uint16_t>(entry.messageNumber)))
        << "error " << entry.systemError;
    EXPECT_EQ(refused.systemText == convert::SystemText::Shown, entry.systemText) << "error " << entry.systemError;
    // Only a lack of rights or a write-protected medium is retried read-only.
    EXPECT_EQ(refusal == platform::OpenRefusal::AccessDenied,
              entry.systemError == ERROR_ACCESS_DENIED || entry.systemError == ERROR_WRITE_PROTECT)
        << "error " << entry.systemError;
  }
}

TEST(WindowsSystemText, TheSystemsWordsWithoutTheirLineEnd) {
  std::array<char, 512> raw{};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      ERROR_SHARING_VIOLATION, 0, raw.data(), raw.size(), nullptr);
  ASSERT_GT(length, 2u);
  ASSERT_EQ(std::string(raw.data() + length - 2, 2), "\r\n");
  const auto text = platform::systemErrorText(ERROR_SHARING_VIOLATION);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string_view(raw.data(), length - 2));
  // A number the system has no text for.
  EXPECT_FALSE(platform::systemErrorText(0x2000FFFF));
}

TEST(WindowsStandardError, OnlyAHandleThatNamesAStreamIsWrittenTo) {
  // Streams: a file, a pipe, a character device.
  char folder[MAX_PATH];
  char fileName[MAX_PATH];
  ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "zse", 0, fileName), 0u);
  const HANDLE file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE pipeReader = nullptr;
  HANDLE pipeWriter = nullptr;
  ASSERT_TRUE(CreatePipe(&pipeReader, &pipeWriter, nullptr, 0));
  const HANDLE device = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  for (const HANDLE stream : {file, pipeWriter, device}) EXPECT_EQ(platform::usableStandardError(stream), stream);

  // No stream: none, the invalid value, an event, and a value that was a
  // file's and is closed now (the next file opened may well take it).
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const HANDLE closed = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(closed));
  for (const HANDLE none : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, event, closed}) {
    EXPECT_EQ(platform::usableStandardError(none), nullptr) << none;
  }

  for (const HANDLE handle : {file, pipeReader, pipeWriter, device, event}) CloseHandle(handle);
}

TEST(WindowsFullName, TheWorkingDirectoryJoinedOrTheNameAlone) {
  std::array<char, MAX_PATH> directory{};
  const DWORD length = GetCurrentDirectoryA(directory.size(), directory.data());
  ASSERT_GT(length, 0u);
  std::string expected(directory.data(), length);
  if (expected.back() != '\\') expected += '\\';
  expected += "ZEPH-data-A-sept08.txt";
  std::array<char, platform::kLongestFullName + 1> into{};
  const std::string_view name = platform::fullPathName("ZEPH-data-A-sept08.txt", into);
  if (expected.size() <= platform::kLongestFullName) {
    EXPECT_EQ(name, expected);
  } else {
    EXPECT_EQ(name, "ZEPH-data-A-sept08.txt");
  }
  EXPECT_EQ(into[name.size()], '\0');
}

TEST(WindowsStackWalk, FramesOfThisProgramInnermostFirst) {
  std::array<platform::StackFrame, platform::kMostStackFrames> frames;
  const auto walk = platform::walkStack(frames);
  ASSERT_TRUE(walk) << "imagehlp.dll is part of every Windows and of Wine";
  ASSERT_GE(walk->count, 2u);
  // This test's own routine holds the innermost frame, in this program.
  EXPECT_EQ(frames[0].image, "unit_tests.exe");
  const auto here = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  EXPECT_GT(frames[0].programCounter, here);
  for (std::size_t i = 0; i < walk->count; ++i) EXPECT_NE(frames[i].programCounter, 0u) << i;
}

}  // namespace
}  // namespace zeph
