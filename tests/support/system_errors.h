// The system errors the tests have the converter meet, each by its name on
// both systems the converter is built for: the errno value on Linux and the
// Windows error code (named as the system's headers name it) under Wine. A
// test picks the code of the system its converter runs on.
#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace zeph::testing {

// Whether the converter under test is the Windows program, run under Wine.
#if defined(ZEPH2MORVA_WINE)
inline constexpr bool kWindowsConverter = true;
#else
inline constexpr bool kWindowsConverter = false;
#endif

struct SystemError {
  int posix;                    // the errno value
  std::string_view posixText;   // glibc's text for it in the C locale; empty: none
  int windows;                  // the Windows error code
};

inline constexpr SystemError kNoSuchFile{ENOENT, "No such file or directory", 2 /* ERROR_FILE_NOT_FOUND */};
inline constexpr SystemError kNoSuchFolder{ENOTDIR, "Not a directory", 3 /* ERROR_PATH_NOT_FOUND */};
inline constexpr SystemError kTooManyOpen{EMFILE, "Too many open files", 4 /* ERROR_TOO_MANY_OPEN_FILES */};
inline constexpr SystemError kAccessDenied{EACCES, "Permission denied", 5 /* ERROR_ACCESS_DENIED */};
inline constexpr SystemError kNoMemory{ENOMEM, "Cannot allocate memory", 8 /* ERROR_NOT_ENOUGH_MEMORY */};
inline constexpr SystemError kNoDevice{ENXIO, "No such device or address", 15 /* ERROR_INVALID_DRIVE */};
inline constexpr SystemError kReadOnlyMedium{EROFS, "Read-only file system", 19 /* ERROR_WRITE_PROTECT */};
inline constexpr SystemError kReadFault{EIO, "Input/output error", 30 /* ERROR_READ_FAULT */};
inline constexpr SystemError kDeviceFault{EIO, "Input/output error", 31 /* ERROR_GEN_FAILURE */};
inline constexpr SystemError kAlreadyExists{EEXIST, "File exists", 80 /* ERROR_FILE_EXISTS */};
inline constexpr SystemError kDiskFull{ENOSPC, "No space left on device", 112 /* ERROR_DISK_FULL */};
inline constexpr SystemError kBadName{ENAMETOOLONG, "File name too long", 123 /* ERROR_INVALID_NAME */};
inline constexpr SystemError kFileTooLarge{EFBIG, "File too large", 223 /* ERROR_FILE_TOO_LARGE */};
// A code neither system has a text for.
inline constexpr SystemError kNoText{4095, "", 4095};

#if defined(ZEPH2MORVA_WINE)
// FormatMessageA's text for a Windows error code, without its CR LF, as a
// second Windows process (the helper) is given it; none when the system has
// none, which the helper answers with status 1 and these words. A run of the
// helper that gives neither answer fails the test, with its status and all
// it wrote.
inline constexpr std::string_view kNoTextAnswer = "FormatMessageA refused";
std::optional<std::string> windowsSystemText(int code);
#endif

// The code the converter under test meets for the error.
constexpr int codeUnderTest(const SystemError& error) { return kWindowsConverter ? error.windows : error.posix; }

// The system-error line the converter under test shows for the error: the
// system's own text, or the converter's words for a code without one. The
// Windows text is asked of the system itself.
std::string systemErrorLine(const SystemError& error);

}  // namespace zeph::testing
