// The two files of a run: how each is connected, released, and reported
// when the system refuses it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "diag/condition_code.h"
#include "diag/traceback.h"
#include "formats/line_buffer.h"
#include "formats/source_line.h"
#include "formats/target_line.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace zeph::convert {

// The source's lines are cut in one block taken once, at the first read, from
// the platform's memory; it never grows, whatever a line's length.
inline constexpr formats::BufferMemory kSystemMemory = {&platform::takeMemory, &platform::giveBackMemory};

// What every file of the run has: its unit, its name and its handle. The
// ending closes it (diag::holdFile).
struct FileConnection {
  int unit = 0;
  std::array<char, platform::kLongestFullName + 1> nameBuffer{};
  std::string_view name;  // full name as opened and as shown in diagnostics
  platform::FileHandle file = platform::kNoFile;
  bool open = false;
  bool readOnly = false;  // only the read-only fall-back succeeded
};

// Of a line, only the columns the source layout reads are ever looked at,
// and one byte more: a CR there is not the line's own end when the line is
// longer.
inline constexpr std::size_t kKeptLineBytes = formats::kSourceColumns + 1;

// The source (unit 55): the bytes read and not yet delivered as lines.
struct SourceFile : FileConnection {
  formats::LineBuffer pending{kKeptLineBytes, formats::LineBuffer::kCapacity, kSystemMemory};
  bool endOfFileRead = false;
  bool atEnd = false;
  // The source lines delivered so far; the one being read is the last.
  std::uint64_t linesRead = 0;
};

// The target (unit 58): where its next line goes and is assembled.
struct TargetFile : FileConnection {
  platform::FileOffset offset;
  bool truncatePending = true;  // the first line written ends the file
  formats::TargetLine line{};
};

inline constexpr int kSourceUnit = 55;
inline constexpr int kTargetUnit = 58;
inline constexpr std::string_view kSourceFileName = "ZEPH-data-A-sept08.txt";
inline constexpr std::string_view kTargetFileName = "out-MORVA-A-sept08.txt";

// Connect the source and the target, creating each when missing, never
// truncating it, and hand each to the ending to close. A refusal ends the
// process with its diagnostic. Each is opened once, the source first. Never
// inlined, in any build: the traceback of a refused open begins at the one
// that met it.
[[gnu::noinline]] SourceFile& openSourceFile();
[[gnu::noinline]] TargetFile& openTargetFile();

// The system's own code for why it refused a call on a file.
struct SystemError {
  int code = 0;
};

// Ends the process with the diagnostic for a failure on the connection. The
// traceback begins at the caller, the routine that met the failure.
[[noreturn, gnu::noinline]] void reportFileFailure(const diag::Failure& failure, FileConnection& connection);

// The same, after the system's own text for the error it refused the call
// with, in a line of its own.
[[noreturn, gnu::noinline]] void reportFileFailure(const diag::Failure& failure, FileConnection& connection,
                                                   SystemError error);

// The same as the first, for a failure entry of its own (the unreadable
// field) that has taken its caller's site.
[[noreturn]] void reportFileFailure(const diag::Failure& failure, FileConnection& connection,
                                    diag::FailureSite site);

}  // namespace zeph::convert
