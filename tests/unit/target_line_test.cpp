/*
 * Checks the fixed-column target line byte by byte. Each table case starts from the worked record,
 * changes some fields, and patches the same columns of kGoodTarget to form the expected line.
 * Comparing whole lines also shows that a change in one field leaves its neighbours alone.
 */
#include "formats/target_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "support/sample_lines.h"

namespace zeph::formats {
namespace {

using zeph::testing::kGoodTarget;

// The record of the worked line: 3 1 2 / 2 0 2, label A, 12.3456789.
TargetRecord workedRecord() {
  TargetRecord r;
  r.scaledFrequency = 12.3456789 * 1000.0;
  r.leadZero = 0;
  r.firstJ = 3;
  r.firstKa = 1;
  r.firstSign = '-';
  // J + 1 is stored, not derived from J when formatting: the most negative J case leaves this 4 in
  // place, and columns 28-29 stay as they were.
  r.firstJPlusOne = 4;
  r.midZero = 0;
  r.secondJ = 2;
  r.secondKa = 0;
  r.secondSign = '+';
  r.secondJPlusOne = 3;
  r.fixedOne = 1;
  r.fixedCode = 1005;
  return r;
}

std::string format(const TargetRecord& record) {
  TargetLine line;
  // Whatever the buffer held before must not show through.
  line.fill('#');
  formatTargetLine(record, line);
  // Pointer and size, not a C string, so zero bytes in signs or the tail survive.
  return {line.data(), line.size()};
}

TEST(TargetLine, WorkedLine) { EXPECT_EQ(format(workedRecord()), kGoodTarget); }

TEST(TargetLine, EachColumnRuleInPlace) {
  struct Patch {
    std::size_t column;  // counted from 1
    // Its length decides how many columns are replaced, so it must span the field's full width. A
    // zero byte needs the sv suffix, since a plain literal would end before it.
    std::string_view text;
  };
  struct Case {
    const char* what;
    std::function<void(TargetRecord&)> change;
    std::vector<Patch> patches;  // to the worked line
  };
  const double inf = std::numeric_limits<double>::infinity();
  using namespace std::string_view_literals;
  // Numbers too wide for their field become asterisks: -900000.01 with five decimals needs 13
  // characters and the field has 12. The exact half -0.015625 rounds away from zero to -0.01563,
  // where half-to-even would give -0.01562.
  const Case cases[] = {
      {"J 99: J + 1 of 100 overflows", [](TargetRecord& r) { r.firstJ = 99, r.firstJPlusOne = 100; },
       {{17, "99"}, {28, "**"}}},
      {"second J 99", [](TargetRecord& r) { r.secondJ = 99, r.secondJPlusOne = 100; }, {{35, "99"}, {46, "**"}}},
      {"J -1, J + 1 of 0 is blank", [](TargetRecord& r) { r.firstJ = -1, r.firstJPlusOne = 0; },
       {{17, "-1"}, {28, "  "}}},
      {"J 0 and Ka 0 are blanks", [](TargetRecord& r) { r.firstJ = 0, r.firstKa = 0, r.firstJPlusOne = 1; },
       {{17, "  "}, {21, "   "}, {28, " 1"}}},
      {"Ka -1 and 10", [](TargetRecord& r) { r.firstKa = -1, r.secondKa = 10; }, {{21, " -1"}, {39, " 10"}}},
      {"Ka too wide both ways", [](TargetRecord& r) { r.firstKa = 1000, r.secondKa = -100; },
       {{21, "***"}, {39, "***"}}},
      {"most negative J", [](TargetRecord& r) { r.firstJ = std::numeric_limits<std::int32_t>::min(); },
       {{17, "**"}}},
      {"zero-byte signs", [](TargetRecord& r) { r.firstSign = '\0', r.secondSign = '\0'; },
       {{26, "\0"sv}, {44, "\0"sv}}},
      {"E line: blank signs", [](TargetRecord& r) { r.firstSign = ' ', r.secondSign = ' '; },
       {{26, " "}, {44, " "}}},
      {"frequency too wide", [](TargetRecord& r) { r.scaledFrequency = -900.00001 * 1000.0; },
       {{1, "************"}}},
      {"frequency 123456.789", [](TargetRecord& r) { r.scaledFrequency = 123456.789; }, {{1, "123456.78900"}}},
      {"frequency -0.0", [](TargetRecord& r) { r.scaledFrequency = -0.0; }, {{1, "     0.00000"}}},
      {"frequency exact half", [](TargetRecord& r) { r.scaledFrequency = -0.015625; }, {{1, "    -0.01563"}}},
      {"infinity", [=](TargetRecord& r) { r.scaledFrequency = inf; }, {{1, " Infinity   "}}},
      {"minus infinity", [=](TargetRecord& r) { r.scaledFrequency = -inf; }, {{1, " -Infinity  "}}},
      {"the constant fields follow their values",
       [](TargetRecord& r) { r.leadZero = 7, r.midZero = 5, r.fixedOne = 10, r.fixedCode = -1; },
       {{13, " 7"}, {32, "5"}, {50, "*"}, {54, "  -1"}}},
      {"blank tail holds its bytes",
       [](TargetRecord& r) { r.blankTail = {'a', '\0', 'c', '\r', '\n', 'f'}; }, {{61, "a\0c\r\nf"sv}}},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one change from leaking into the next.
    TargetRecord record = workedRecord();
    c.change(record);
    std::string expected(kGoodTarget);
    // Columns count from 1 and string offsets from 0, so column 28 is offset 27.
    for (const Patch& patch : c.patches) expected.replace(patch.column - 1, patch.text.size(), patch.text);
    const std::string line = format(record);
    // Stops here on a wrong size, because substr(66) below throws on a line shorter than 66 bytes.
    ASSERT_EQ(line.size(), 68u);
    EXPECT_EQ(line, expected) << c.what;
    EXPECT_EQ(line.substr(66), "\r\n") << c.what;
  }
}

}  // namespace
}  // namespace zeph::formats
