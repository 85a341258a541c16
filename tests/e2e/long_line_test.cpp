// Lines of any length in fixed memory, and lines cut across the converter's
// reads: the real binary, its target, standard error, source and status.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_diagnostics.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

// The converter reads its source in blocks of this many bytes.

// Bytes that run on after column 66 of a long line, none of them a line feed.
std::string remark(std::size_t length) {
  static constexpr std::string_view kWords = "blended with a neighbour, see notes 12-17;\t\r,.-+E \x1a\xe9 ";
  std::string text;
  text.reserve(length);
  while (text.size() < length) text.append(kWords.substr(0, length - text.size()));
  return text;
}

struct Outcome {
  RunResult result;
  std::string target;
  std::string source;
};

Outcome convert(const TempDir& dir, const std::string& source, const RunOptions& options = {}) {
  dir.write(kSourceName, source);
  Outcome run{runConverter(dir.path(), options), {}, {}};
  run.target = dir.exists(kTargetName) ? dir.read(kTargetName) : "<none>";
  run.source = dir.read(kSourceName);
  return run;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Writes the source as the pieces given, each long run of NUL bytes as a hole
// in the file, so that lines far longer than the converter's memory cost
// the disk nothing.
struct Piece {
  std::string bytes;
  std::size_t nulBytes = 0;  // after the bytes
};

std::string writeWithHoles(const TempDir& dir, const std::vector<Piece>& pieces) {
  const fs::path source = dir / kSourceName;
  std::string whole;
  { std::ofstream create(source, std::ios::binary); }
  for (const Piece& piece : pieces) {
    {
      std::ofstream out(source, std::ios::binary | std::ios::app);
      out << piece.bytes;
    }
    fs::resize_file(source, fs::file_size(source) + piece.nulBytes);
    whole += piece.bytes;
    whole.append(piece.nulBytes, '\0');
  }
  return whole;
}

TEST(LongLines, ConvertInFixedMemoryUnderATightAddressSpaceLimit) {
  // A sanitizer's runtime reserves far more address space than any limit
  // that would show the point.
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtime needs an unlimited address space";
  // Room for the program, its libraries and its event thread's stack, and
  // lines longer than all of it: a converter that held a line whole could
  // not convert them.
  constexpr rlim_t kAddressSpace = 24 * 1024 * 1024;
  constexpr std::size_t kLongLine = kAddressSpace;
  RunOptions options;
  options.addressSpaceLimit = kAddressSpace;
  options.environment = {{"ZEPH2MORVA_LOCATE", "1"}};

  // Its own frequency, so its target line is its own; one CR LF ended, one
  // the last line of the file without a line end.
  const std::string longColumns = std::string(kGoodColumns.substr(0, 56)) + "-2.2500000";
  const std::string longTarget = " -2250.00000     3    1  -  4      2       +  3  1   1005         \r\n";
  {
    const TempDir dir;
    const std::string source = writeWithHoles(dir, {{std::string(kGoodSource) + longColumns, kLongLine},
                                                    {"\r\n" + std::string(kGoodSource) + longColumns, kLongLine}});
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(dir.read(kTargetName), std::string(kGoodTarget) + longTarget + std::string(kGoodTarget) + longTarget);
    EXPECT_TRUE(dir.read(kSourceName) == source);
  }
  // A bad field in such a line is found and shown as for any other line.
  {
    const TempDir dir;
    const std::string source = writeWithHoles(
        dir, {{std::string(kGoodSource) + longColumns.substr(0, 62) + "x000", kLongLine}, {"\n" + std::string(kGoodSource)}});
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardError, locationLine(2, 57, 66, "-2.250x000") + conversionError(dir));
    EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
    EXPECT_TRUE(dir.read(kSourceName) == source);
  }
}

TEST(LongLines, LinesCutAcrossReadsConvertAsAnyOther) {
  // A blank line is dropped whatever its length: the first one ends where
  // the first read leaves `before` bytes of the good line after it, so that
  // the read ends inside its columns, after them, between its CR and its LF,
  // or right after its LF. A blank line longer than a read, the good line
  // again, and its columns at the start of a line longer than a read follow.
  const std::size_t cuts[] = {1, 2, 33, 65, 66, 67, 68};
  for (const std::size_t before : cuts) {
    SCOPED_TRACE(before);
    const std::string filler(kReadBlockBytes - before - 1, ' ');
    const std::string longFiller(2 * kReadBlockBytes + before, ' ');
    const std::string source = filler + "\n" + std::string(kGoodSource) + longFiller + "\n" +
                               std::string(kGoodSource) + std::string(kGoodColumns) + remark(kReadBlockBytes) + "\n";
    const Outcome run = convert(TempDir(), source);
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.standardError, "");
    EXPECT_EQ(run.target, std::string(kGoodTarget) + std::string(kGoodTarget) + std::string(kGoodTarget));
    EXPECT_TRUE(run.source == source);
  }
}

// A CR right after column 66 ends the line when a line feed follows it, and
// is one more byte past the columns read when the line runs on: either way
// the line converts. A CR in column 66 of a line that runs on is a byte of
// the frequency field, whatever the line's length.
TEST(LongLines, CarriageReturnAtTheEndOfTheColumnsRead) {
  const std::string beforeLast(kGoodColumns.substr(0, 65));
  for (const std::size_t length : {std::size_t{67}, std::size_t{68}, kReadBlockBytes - 1, kReadBlockBytes, 3 * kReadBlockBytes}) {
    SCOPED_TRACE(length);
    const std::string line = std::string(kGoodColumns) + "\r" + remark(length - 67);
    const Outcome run = convert(TempDir(), line + "\n" + line);
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.standardError, "");
    EXPECT_EQ(run.target, std::string(kGoodTarget) + std::string(kGoodTarget));

    const TempDir dir;
    const Outcome bad = convert(dir, std::string(kGoodSource) + beforeLast + "\r" + remark(length - 66) + "\n");
    EXPECT_EQ(bad.result.exitStatus, 64);
    EXPECT_EQ(bad.result.standardError, conversionError(dir));
    EXPECT_EQ(bad.target, kGoodTarget);
  }
}

}  // namespace
}  // namespace zeph::testing
