#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/expected_diagnostics.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

// A 66-column source line: the two states, the label and the frequency
// field's ten bytes as given; spare digit 0.
std::string sourceLine(int j1, int ka1, int kc1, int j2, int ka2, int kc2, char label, std::string_view frequency) {
  // Counted from 0, the first state starts at 6, the spare digit is at 26, the label at 31 and the
  // frequency at 56; tests below patch lines at these places. Numbers must fit two characters, or
  // everything after them shifts.
  char line[80];
  // The frequency is set to the right and cut at ten bytes: "1.5" becomes seven blanks and 1.5. It
  // is copied into a string first because a string_view need not end in a null byte, which %s
  // could otherwise run past.
  std::snprintf(line, sizeof line, "      %2d %2d %2d %2d %2d %2d   0    %c                        %10.10s", j1, ka1,
                kc1, j2, ka2, kc2, label, std::string(frequency).c_str());
  return line;
}

// The worked line without its line end, so that each test chooses the end.
const std::string kWorked(kGoodColumns);

// The target line of the worked line's states with another frequency field.
std::string workedTargetWith(std::string_view frequencyField) {
  // The field replaces the first twelve columns, so it must be exactly twelve characters long, as
  // " 12345.67800" is; any other length would shift the rest of the line.
  return std::string(frequencyField) + std::string(kGoodTarget.substr(12));
}

// Dropped lines are no failure: a run that drops every line must pass this too.
void expectSuccess(const RunResult& run) {
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.killedBy, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, "");
}

TEST(Conversion, WhatTheTwoFilesHoldAfterwards) {
  // Numbered lines cut to exactly 1000 bytes, the last one in its middle. Since the bytes differ
  // from place to place, an old target that was moved or partly overwritten cannot pass for an
  // untouched one.
  const std::string oldTarget = [] {
    std::string bytes;
    for (int i = 0; bytes.size() < 1000; ++i) bytes += "old line " + std::to_string(i) + "\r\n";
    bytes.resize(1000);
    return bytes;
  }();
  // Three lines, each dropped for its own reason: a frequency of -900, a lower-case label, and an
  // empty line.
  const std::string allDropped = sourceLine(3, 1, 2, 2, 0, 2, 'A', " -900.0000") + "\n" +
                                 sourceLine(3, 1, 2, 2, 0, 2, 'a', "12.3456789") + "\n\n";
  const std::string threeKept = kWorked + "\n" + allDropped + kWorked + "\n" + kWorked + "\n";
  struct Case {
    const char* what;
    std::optional<std::string> source;  // nothing: no source file
    std::optional<std::string> target;  // nothing: no target file
    std::string targetAfter;
  };
  // The old target gives way only once a line is kept. Then nothing of it survives, however long
  // it was: one kept line over 1000 bytes leaves that one line. With no line kept, all 1000 bytes
  // stay.
  const Case cases[] = {
      {"missing source, missing target", std::nullopt, std::nullopt, ""},
      {"missing source, existing target", std::nullopt, oldTarget, oldTarget},
      {"empty source, missing target", "", std::nullopt, ""},
      {"empty source, existing target", "", oldTarget, oldTarget},
      {"every line dropped, existing target", allDropped, oldTarget, oldTarget},
      {"every line dropped, missing target", allDropped, std::nullopt, ""},
      {"one line over a 1000-byte target", kWorked + "\r\n", oldTarget, std::string(kGoodTarget)},
      {"one line over a shorter target", kWorked + "\r\n", "short\r\n", std::string(kGoodTarget)},
      {"three lines over a 1000-byte target", threeKept, oldTarget,
       times(kGoodTarget, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.source) dir.write(kSourceName, *c.source);
    if (c.target) dir.write(kTargetName, *c.target);
    expectSuccess(runConverter(dir.path()));
    ASSERT_TRUE(dir.exists(kSourceName));
    // Where no source was written, the run must have created an empty one.
    EXPECT_EQ(dir.read(kSourceName), c.source.value_or(""));
    ASSERT_TRUE(dir.exists(kTargetName));
    EXPECT_EQ(dir.read(kTargetName), c.targetAfter);
  }
}

// Converts the source in a fresh directory and expects a clean run.
std::string convert(std::string_view source, const RunOptions& options = {}) {
  TempDir dir;
  dir.write(kSourceName, source);
  const RunResult run = runConverter(dir.path(), options);
  // These expectations do not end the test, so the target is still returned and compared, and a
  // failure shows both the run's outcome and its bytes.
  expectSuccess(run);
  return dir.read(kTargetName);
}

TEST(Conversion, LineEnds) {
  // The frequency comes out times 1000 with five decimals: 1.5 gives 1500.00000 and -2.25 gives
  // -2250.00000. The second line's state 1 0 1 comes out as 1, a blank and 2.
  const std::string first = sourceLine(5, 2, 3, 5, 3, 3, 'A', "1.5");
  const std::string firstTarget = "  1500.00000     5    2  +  6      5    3  +  6  1   1005         \r\n";
  const std::string second = sourceLine(1, 0, 1, 2, 1, 1, 'E', "-2.25");
  const std::string secondTarget = " -2250.00000     1          2      2    1     3  1   1005         \r\n";
  const std::string both = firstTarget + secondTarget;
  struct Case {
    const char* what;
    std::string source;
    std::string target;
  };
  // With a CR alone between them the two lines are one: the CR is column 67 and the second line
  // starts at column 68, past the 66 columns that are read, so just the first is converted.
  const Case cases[] = {
      {"LF", first + "\n" + second + "\n", both},
      {"CR LF", first + "\r\n" + second + "\r\n", both},
      {"mixed", first + "\r\n" + second + "\n", both},
      {"no line end after the last line", first + "\r\n" + second, both},
      {"CR alone after the last line", first + "\n" + second + "\r", both},
      {"CR alone never ends a line", first + "\r" + second + "\n", firstTarget},
      {"empty lines and lone CRs are dropped lines", "\n\r\n" + first + "\n\r\n\n" + second + "\n\n", both},
      // Only one CR is dropped: the other stays as column 67, which is never looked at.
      {"CR CR LF after 66 columns", first + "\r\r\n" + second + "\r\r\n", both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.source), c.target);
  }
}

TEST(Conversion, CarriageReturnKeptFromCrCrLfIsReadAsAByte) {
  // The frequency ends at column 65; with CR CR LF the kept CR is column 66,
  // inside the frequency field, after its digits: a conversion error.
  const std::string nineColumns = sourceLine(3, 1, 2, 2, 0, 2, 'A', "12.345678 ").substr(0, 65);
  TempDir dir;
  // The same 65 columns stand here twice and differ in their line end alone. The first copy
  // converts to 12345.67800 and the second stops the run, which pins the error on the kept CR; the
  // good line after it is never reached.
  dir.write(kSourceName, kWorked + "\r\n" + nineColumns + "\r\n" + nineColumns + "\r\r\n" + kWorked + "\r\n");
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.exitStatus, 64);
  EXPECT_EQ(run.standardError, conversionError(dir));
  EXPECT_EQ(dir.read(kTargetName), std::string(kGoodTarget) + workedTargetWith(" 12345.67800"));
}

TEST(Conversion, ControlZ) {
  // A bad line after the end: exit 0 shows it was never read.
  const std::string bad = sourceLine(3, 1, 2, 2, 0, 2, 'A', "not a freq");
  const std::string one(kGoodTarget);
  const std::string two = one + one;
  struct Case {
    const char* what;
    std::string source;
    std::string target;
  };
  // Control-Z ends the file when it is alone on its line, whether LF, CR LF or the end of the
  // bytes follows. With anything beside it, even a blank or a second CR, the line is treated like
  // any other: too little on it and it is dropped, a full line with control-Z in column 1 and it
  // is converted.
  const Case cases[] = {
      {"control-Z CR LF ends the file", kWorked + "\r\n\x1a\r\n" + bad + "\r\n" + kWorked + "\r\n", one},
      {"control-Z LF ends the file", kWorked + "\n\x1a\n" + bad + "\n", one},
      {"control-Z as the very last byte", kWorked + "\n\x1a", one},
      {"control-Z first", "\x1a\n" + kWorked + "\n", ""},
      {"control-Z then blank: an ordinary (dropped) line", kWorked + "\n\x1a \n" + kWorked + "\n", two},
      {"two control-Zs: an ordinary line", kWorked + "\n\x1a\x1a\n" + kWorked + "\n", two},
      {"control-Z CR CR LF: an ordinary line", kWorked + "\n\x1a\r\r\n" + kWorked + "\n", two},
      {"control-Z in column 1 of a full line", kWorked + "\n\x1a" + kWorked.substr(1) + "\n", two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.source), c.target);
  }
}

TEST(Conversion, LongLinesAndLongFiles) {
  // A million-byte line, letters after column 66, between ordinary lines and
  // as the last line without a line end.
  std::string huge = sourceLine(9, 4, 5, 8, 3, 5, 'E', "-1");
  while (huge.size() < 1000000) huge += "abcdefghijklmnopqrstuvwxyz0123456789,.-+\t";
  huge.resize(1000000);
  // Without a decimal point the last seven digits count as decimals: -1 is -0.0000001, and times
  // 1000 that is -0.00010.
  const std::string hugeTarget = "    -0.00010     9    4    10      8    3     9  1   1005         \r\n";
  EXPECT_EQ(convert(kWorked + "\n" + huge + "\n" + kWorked + "\n" + huge),
            std::string(kGoodTarget) + hugeTarget + std::string(kGoodTarget) + hugeTarget);
}

TEST(Conversion, TwoThousandLinesAllConverted) {
  // Every 7th line is dropped by its frequency, every 11th by its label; the
  // frequency numbers the lines so that a lost or repeated line shows.
  std::string source;
  std::string target;
  int kept = 0;
  for (int i = 1; i <= 2000; ++i) {
    // In thousandths, so that the scaled value is a whole number that fits.
    const int milli = i * 400 + i % 10;
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%6d.%03d", milli / 1000, milli % 1000);
    const bool byFrequency = i % 7 == 0;
    const bool byLabel = i % 11 == 0;
    source += sourceLine(3, 1, 2, 2, 0, 2, byLabel ? 'e' : 'A', byFrequency ? "  -900.000" : frequency);
    // Line ends alternate in the source, while the target has CR LF throughout.
    source += i % 2 == 0 ? "\r\n" : "\n";
    // The line is already in the source; leaving here keeps it out of the expected target.
    if (byFrequency || byLabel) continue;
    char scaled[16];
    std::snprintf(scaled, sizeof scaled, "%6d.00000", milli);
    target += workedTargetWith(scaled);
    ++kept;
  }
  ASSERT_GT(kept, 900);
  const std::string converted = convert(source);
  // Needed beside the comparison below, which finds no difference when the converted text merely
  // stops early.
  EXPECT_EQ(converted.size(), kTargetLineBytes * kept);
  const auto [at, expectedAt] = std::mismatch(converted.begin(), converted.end(), target.begin(), target.end());
  // All target lines have the same length, so a division finds the line, counted from 0; the
  // message can then show that line instead of both whole texts.
  const std::size_t differingLine = static_cast<std::size_t>(at - converted.begin()) / kTargetLineBytes;
  EXPECT_TRUE(at == converted.end()) << "first difference in line " << differingLine + 1 << ": '"
                                     << converted.substr(differingLine * kTargetLineBytes, kSourceColumns) << "'";
}

TEST(Conversion, ConversionErrorStopsTheRunWhereItIs) {
  const std::string oldTarget(1000, 'o');
  std::string letterInKa = kWorked;
  letterInKa[9] = 'x';  // firstKa ' 1' becomes 'x1'
  std::string spareDigit = kWorked;
  spareDigit[26] = 'x';
  // The word fills columns 57 to 64 and the line stops two columns short of the field's end, which
  // is an error. Set to the right in a full field, the same word converts (see
  // DropRulesAndFrequencyExtremes).
  const std::string infinityEndsLine = kWorked.substr(0, 56) + "Infinity";
  struct Case {
    const char* what;
    std::string source;
    std::string targetAfter;
  };
  const std::string one(kGoodTarget);
  // Lines before the bad one stay written and the old target's tail is gone; the good line that
  // follows in most cases must not appear.
  const Case cases[] = {
      {"letter in an integer field, third line", kWorked + "\n" + kWorked + "\n" + letterInKa + "\n" + kWorked + "\n",
       one + one},
      {"spareDigit 'x' after a dropped line", kWorked + "\n\n" + spareDigit + "\n" + kWorked + "\n", one},
      {"'Infinity' ending the line at column 64", kWorked + "\r\n" + infinityEndsLine + "\r\n", one},
      // Nothing written, so nothing cut: the old target stays.
      {"first line bad", letterInKa + "\n" + kWorked + "\n", oldTarget},
      // A line dropped by its label is still read in full first.
      {"bad field on a line labelled 'a'", kWorked + "\n" + std::string(spareDigit).replace(31, 1, "a"), one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write(kSourceName, c.source);
    // Longer than any expected result that was written, so a tail that was not cut off would show.
    dir.write(kTargetName, oldTarget);
    const RunResult run = runConverter(dir.path());
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardError, conversionError(dir));
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(dir.read(kTargetName), c.targetAfter);
    EXPECT_EQ(dir.read(kSourceName), c.source);
  }
}

TEST(Conversion, DropRulesAndFrequencyExtremes) {
  struct Case {
    const char* what;
    char label;
    std::string_view frequency;    // the ten bytes of columns 57-66
    std::string_view targetField;  // columns 1-12 of the target line; empty when dropped
  };
  // The drop goes by value: -900., -900.0 and -9.0E2 are one number. Without a point, -900 means
  // -0.00009 and is kept. Stars stand for a result too wide for twelve columns: -899.99999 times
  // 1000 is -899999.99000, thirteen characters. 1.7E308 passes the double range only when
  // multiplied, and -1E-999 becomes a zero without a sign.
  const Case cases[] = {
      {"-900.0 dropped", 'A', "    -900.0", ""},
      {"-900. dropped", 'E', "     -900.", ""},
      {"-9.0E2 dropped", 'A', "    -9.0E2", ""},
      {"-900 without a point is -0.00009", 'A', "      -900", "    -0.09000"},
      {"-900.00001 overflows the field", 'A', "-900.00001", "************"},
      {"-899.99999 overflows the field", 'E', "-899.99999", "************"},
      {"label 'a' dropped", 'a', "12.3456789", ""},
      {"label 'e' dropped", 'e', "12.3456789", ""},
      {"blank label dropped", ' ', "12.3456789", ""},
      {"NaN dropped", 'A', "       NaN", ""},
      {"nan dropped", 'E', "       nan", ""},
      {"Infinity", 'A', "  Infinity", " Infinity   "},
      {"-Infinity", 'A', " -Infinity", " -Infinity  "},
      {"product beyond the double range", 'A', "   1.7E308", " Infinity   "},
      {"-1E-999", 'A', "   -1E-999", "     0.00000"},
      {"1234567890", 'A', "1234567890", "123456.78900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line = sourceLine(3, 1, 2, 2, 0, 2, c.label, "");
    // Exactly ten bytes must go in, or the line would no longer end at column 66.
    line.replace(56, 10, c.frequency);
    const std::string expected = c.targetField.empty() ? "" : workedTargetWith(c.targetField);
    // The signs belong to an "A" line; an "E" line has blanks there.
    std::string expectedLine = expected;
    // Columns 26 and 44 hold the two signs. A dropped line has an empty expectation, which must
    // not be indexed.
    if (c.label == 'E' && !expectedLine.empty()) expectedLine[25] = expectedLine[43] = ' ';
    EXPECT_EQ(convert(line + "\r\n"), expectedLine);
  }
}

TEST(Conversion, ExampleFile) {
  const std::filesystem::path examples = ZEPH_EXAMPLES_DIR;
  // Both files are opened in binary mode so that their line ends reach the comparison unchanged.
  std::ifstream source(examples / "ZEPH-data-A-sept08.txt", std::ios::binary);
  std::ifstream target(examples / "out-MORVA-A-sept08.txt", std::ios::binary);
  ASSERT_TRUE(source && target);
  const std::string sourceBytes{std::istreambuf_iterator<char>(source), {}};
  const std::string targetBytes{std::istreambuf_iterator<char>(target), {}};
  // An empty example would let a run that converts nothing pass.
  ASSERT_FALSE(targetBytes.empty());
  EXPECT_EQ(convert(sourceBytes), targetBytes);
}

}  // namespace
}  // namespace zeph::testing
