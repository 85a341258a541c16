// The line ZEPH2MORVA_LOCATE puts before an input conversion error: which
// source line, which columns and what text, as the reading met them; and
// standard error byte for byte as before when the switch is not true.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_diagnostics.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

// The good sample line without its line end, with `text` put at `column`
// (counted from 1) and cut after `length` bytes when a length is given.
std::string goodLineWith(std::size_t column, std::string_view text, std::size_t length = kSourceColumns) {
  std::string line(kGoodColumns);
  line.replace(column - 1, text.size(), text);
  line.resize(length, ' ');
  return line;
}

RunResult runLocating(const TempDir& dir, std::string_view setting) {
  RunOptions options;
  options.environment = {{"ZEPH2MORVA_LOCATE", std::string(setting)}};
  return runConverter(dir.path(), options);
}

TEST(ErrorLocation, NamesTheLineTheColumnsAndTheTextAsRead) {
  struct Case {
    const char* what;
    std::string badLine;
    std::size_t firstColumn;
    std::size_t lastColumn;
    std::string shownText;  // the field's bytes as the line shows them
  };
  // Every later field moves one column to the left when a comma is the
  // first byte of the first J.
  std::string shifted(kSourceColumns, ' ');
  shifted[6] = ',';
  shifted.replace(55, 10, "12.345678x");
  const Case cases[] = {
      {"a letter in the first J", std::string(kLetterInJ.substr(0, kSourceColumns)), 7, 8, " x"},
      {"a spare digit that is no digit", std::string(kBadSpareDigit.substr(0, kSourceColumns)), 27, 27, "x"},
      {"a frequency moved left by a comma", shifted, 56, 65, "12.345678x"},
      {"a frequency cut short by a comma: only the bytes before it", goodLineWith(57, "1.2.3,6789"), 57, 61,
       "1.2.3"},
      {"a frequency past the end of a short line: the blanks it was read as", goodLineWith(57, "Inf", 59), 57, 66,
       "Inf       "},
      {"a tab after a digit", goodLineWith(57, "12.3\t56789"), 57, 66, "12.3\\x0956789"},
      {"a byte above 0x7E, and DEL", goodLineWith(10, "\xE9\x7F"), 10, 11, "\\xE9\\x7F"},
      {"a NUL byte", goodLineWith(13, std::string("\0" "1", 2)), 13, 14, "\\x001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string source = std::string(kGoodSource) + c.badLine + "\r\n" + std::string(kGoodSource);
    dir.write(kSourceName, source);
    const RunResult run = runLocating(dir, "1");
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardError,
              locationLine(2, c.firstColumn, c.lastColumn, c.shownText) + conversionError(dir));
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
    EXPECT_EQ(dir.read(kSourceName), source);
  }
}

TEST(ErrorLocation, CountsEveryLineWhateverItsEndOrLength) {
  // Empty lines, dropped lines, LF and CR LF ends and a line longer than a
  // read block all count; the fourth field of the eighth line is bad.
  std::string longLine(kGoodColumns);
  longLine.append(200000, 'z');
  const std::string source = std::string(kGoodSource) + "\r\n" + "\n" + std::string(kDroppedSource) + longLine +
                             "\r\n" + std::string(kGoodSource) + longLine + "\n" + goodLineWith(16, "?2") + "\n";
  TempDir dir;
  dir.write(kSourceName, source);
  const RunResult run = runLocating(dir, "yes");
  EXPECT_EQ(run.exitStatus, 64);
  EXPECT_EQ(run.standardError, locationLine(8, 16, 17, "?2") + conversionError(dir));
  EXPECT_EQ(dir.read(kTargetName), std::string(kGoodTarget) + std::string(kGoodTarget) +
                                        std::string(kGoodTarget) + std::string(kGoodTarget));
}

TEST(ErrorLocation, OnlyATrueSettingAddsTheLine) {
  struct Case {
    std::string setting;
    bool located;
  };
  for (const Case& c : {Case{"1", true}, Case{"T", true}, Case{"y", true}, Case{"0", false}, Case{"no", false},
                        Case{"", false}}) {
    SCOPED_TRACE("ZEPH2MORVA_LOCATE=" + c.setting);
    TempDir dir;
    dir.write(kSourceName, kLetterInJ);
    const RunResult run = runLocating(dir, c.setting);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardError,
              (c.located ? locationLine(1, 7, 8, " x") : "") + conversionError(dir));
  }
  // Unset, as every other test runs it.
  TempDir dir;
  dir.write(kSourceName, kLetterInJ);
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.exitStatus, 64);
  EXPECT_EQ(run.standardError, conversionError(dir));
}

TEST(ErrorLocation, OtherFailuresAreAsBefore) {
  // The target is a directory: the open fails, with no location line.
  TempDir dir;
  dir.write(kSourceName, kLetterInJ);
  std::filesystem::create_directory(dir / kTargetName);
  const RunResult run = runLocating(dir, "1");
#ifdef ZEPH2MORVA_WINE
  EXPECT_EQ(run.exitStatus, 9);
  EXPECT_EQ(run.standardError, severeLine(9, "permission to access file denied", kTargetUnit, dir));
#else
  EXPECT_EQ(run.exitStatus, 30);
  EXPECT_EQ(run.standardError, systemErrorLine("Is a directory") + severeLine(30, "open failure", kTargetUnit, dir));
#endif
}

}  // namespace
}  // namespace zeph::testing
