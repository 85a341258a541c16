// The conversion run: every line of the source to the target, then the end.
#pragma once

namespace zeph::formats {
struct SourceRecord;
}  // namespace zeph::formats

namespace zeph::convert {

struct TargetFile;

// Converts the source file to the target file and ends the process.
[[noreturn]] void runConversion();

// A kept source line becomes the next target line: its record mapped, laid
// out in the target's line and written.
[[gnu::noinline]] void writeConvertedLine(TargetFile& target, const formats::SourceRecord& record);

}  // namespace zeph::convert
