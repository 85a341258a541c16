#include "formats/source_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "support/same_record.h"
#include "support/sample_lines.h"

namespace zeph::formats {
namespace {

// A line of blanks with texts put at chosen columns (counted from 1); the
// line is as long as its rightmost text unless a length is given.
class Line {
 public:
  explicit Line(std::size_t length = 0) : bytes_(length, ' ') {}
  Line& at(std::size_t column, std::string_view text) {
    if (bytes_.size() < column - 1 + text.size()) bytes_.resize(column - 1 + text.size(), ' ');
    bytes_.replace(column - 1, text.size(), text);
    return *this;
  }
  operator std::string() const { return bytes_; }

 private:
  std::string bytes_;
};

// The worked line: states 3 1 2 and 2 0 2, spare digit 0, label A, 12.3456789.
std::string workedLine() { return std::string(zeph::testing::kGoodColumns); }

// The record a line must give.
using Expected = SourceRecord;

constexpr Expected kWorked{3, 1, 2, 2, 0, 2, 0, 'A', 12.3456789};
constexpr Expected kAllZero{0, 0, 0, 0, 0, 0, 0, ' ', 0.0};

void expectRecord(const std::string& line, const Expected& e) {
  // The record starts as the last line left it, never cleared in between:
  // a line read must set every member, whatever its shape.
  SourceRecord r;
  r.firstJ = r.firstKa = r.firstKc = r.secondJ = r.secondKa = r.secondKc = r.spareDigit = -12345;
  r.symmetry = '#';
  r.frequency = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(readSourceFields(line, r));
  EXPECT_TRUE(testing::sameRecord(r, e)) << r << " where " << e << " was expected";
}

struct Case {
  const char* what;
  std::string line;
  Expected record;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + std::string(": '") + c.line.substr(0, 80) + "'");
    expectRecord(c.line, c.record);
  }
}

TEST(SourceLine, ShortAndLongLinesReadAsIfBlankPadded) {
  std::string longLine = workedLine();
  // Columns past 66 are never looked at, letters and commas included.
  for (std::size_t column = 67; column <= 200; ++column) longLine += "Zq,x\t-."[column % 7];

  expectAll({
      {"empty line", "", kAllZero},
      {"a carriage return in a skipped column", "\r", kAllZero},
      {"ends inside the first field", Line().at(7, "5"), {5, 0, 0, 0, 0, 0, 0, ' ', 0.0}},
      {"31 bytes: no label yet", Line(31).at(7, " 3").at(27, "7"), {3, 0, 0, 0, 0, 0, 7, ' ', 0.0}},
      {"40 bytes: label is byte 32",
       Line(40).at(7, " 3").at(10, " 1").at(32, "E").at(33, "junk in skipped columns"),
       {3, 1, 0, 0, 0, 0, 0, 'E', 0.0}},
      {"60 bytes: frequency '1234      '", Line().at(32, "A").at(57, "1234"), {0, 0, 0, 0, 0, 0, 0, 'A', 1234e-7}},
      {"ends two bytes into the frequency", Line().at(57, "12"), {0, 0, 0, 0, 0, 0, 0, ' ', 12e-7}},
      {"exactly 66 bytes", workedLine(), kWorked},
      {"200 bytes, letters after column 66", longLine, kWorked},
      {"a million bytes", workedLine() + std::string(1000000 - 66, 'W'), kWorked},
      {"skipped columns hold anything",
       workedLine()
           .replace(0, 6, "ABC,\t\x1a")
           .replace(25, 1, "x")
           .replace(28, 3, "x,y")
           .replace(40, 10, "no numbers"),
       kWorked},
  });
}

TEST(SourceLine, CommaEndsANumericFieldAndShiftsTheRest) {
  // ',3' in firstJ: firstJ is 0, and every later field stands one column
  // further left than usual. The columns where they would normally stand
  // hold text that would give other values or fail, so a missed shift shows.
  const std::string shifted = Line()
                                  .at(7, ",3")
                                  .at(9, "14").at(12, "15").at(15, "16").at(18, "17").at(21, "18")
                                  .at(26, "9").at(31, "Ex").at(56, "12.3456789Z");
  // ',,' in firstJ (the second comma lands in a skipped column) and ','
  // first in the shifted firstKa: every field after it moves two columns left.
  const std::string twice = Line()
                                .at(7, ",,")
                                .at(9, ",")
                                .at(11, "15").at(14, "16").at(17, "17").at(20, "18")
                                .at(25, "9").at(30, "A").at(55, "-1.5");

  expectAll({
      {"',3' in firstJ", shifted, {0, 14, 15, 16, 17, 18, 9, 'E', 12.3456789}},
      {"'3,' in firstJ moves nothing", workedLine().replace(6, 2, "3,"), kWorked},
      {"',,' then ',': two columns", twice, {0, 0, 15, 16, 17, 18, 9, 'A', -1.5}},
      {"comma in the frequency", Line().at(32, "A").at(57, "12.5,xyz"), {0, 0, 0, 0, 0, 0, 0, 'A', 12.5}},
      {"comma first in the frequency", Line().at(32, "A").at(57, ",123"), {0, 0, 0, 0, 0, 0, 0, 'A', 0.0}},
      {"comma in the one-column spareDigit", Line().at(26, " ,").at(32, "A"), {0, 0, 0, 0, 0, 0, 0, 'A', 0.0}},
      {"comma as the last byte of a short line", Line().at(7, "1,"), {1, 0, 0, 0, 0, 0, 0, ' ', 0.0}},
      {"comma in the label is just a byte", workedLine().replace(31, 1, ","),
       {3, 1, 2, 2, 0, 2, 0, ',', 12.3456789}},
  });
}

TEST(SourceLine, LabelIsTheByteAsItIs) {
  for (const char label : {',', '\t', 'a', 'e', ' ', '\r', '\0', '\x1a', static_cast<char>(0xC4)}) {
    std::string line = workedLine();
    line[31] = label;
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(label)));
    expectRecord(line, {3, 1, 2, 2, 0, 2, 0, label, 12.3456789});
  }
}

TEST(SourceLine, FrequencyWordsAndTheBlankPadding) {
  const double inf = std::numeric_limits<double>::infinity();
  expectAll({
      {"'  Infinity'", Line().at(59, "Infinity"), {0, 0, 0, 0, 0, 0, 0, ' ', inf}},
      {"' -Infinity'", Line().at(58, "-Infinity"), {0, 0, 0, 0, 0, 0, 0, ' ', -inf}},
      {"'-1E-999' keeps its sign", Line().at(57, "-1E-999"), {0, 0, 0, 0, 0, 0, 0, ' ', -0.0}},
      {"'-0.0' gives +0.0", Line().at(57, "-0.0"), {0, 0, 0, 0, 0, 0, 0, ' ', 0.0}},
  });
  SourceRecord r;
  ASSERT_TRUE(readSourceFields(std::string(Line().at(57, "       NaN")), r));
  EXPECT_TRUE(std::isnan(r.frequency));
}

// Each rejected line also tells where its unreadable field was met: its
// first column after any shift, and its text as read (cut at a comma,
// blank-padded past the end of the line).
TEST(SourceLine, RejectedTextAnywhereFailsTheLine) {
  struct Reject {
    const char* what;
    std::string line;
    std::size_t firstColumn;
    std::string text;
  };
  const Reject cases[] = {
      {"letter in firstJ", workedLine().replace(6, 2, "A5"), 7, "A5"},
      {"tab in firstKa", workedLine().replace(9, 2, "\t1"), 10, "\t1"},
      {"point in secondKc", workedLine().replace(21, 2, "2."), 22, "2."},
      {"spareDigit 'x', never used but still read", workedLine().replace(26, 1, "x"), 27, "x"},
      {"spareDigit 'x' on a short line", Line().at(27, "x"), 27, "x"},
      {"letter in the frequency", workedLine().replace(56, 10, "1.5x      "), 57, "1.5x      "},
      // The line ends at column 64: the two padding blanks follow the word.
      {"'Infinity' ending the line at column 64", Line().at(57, "Infinity"), 57, "Infinity  "},
      {"'Infinity  ' on a full line", Line(66).at(57, "Infinity"), 57, "Infinity  "},
      // Column 26 is skipped on an ordinary line, but the comma brings it
      // under spareDigit.
      {"comma shift brings a skipped letter into spareDigit",
       workedLine().replace(6, 2, ",3").replace(25, 1, "x"), 26, "x"},
      {"the carriage return kept from CR CR LF, after frequency digits", Line().at(57, "12.34567\r"), 57,
       "12.34567\r "},
      {"a frequency cut by a comma: the text before it", workedLine().replace(56, 10, "1.2.3,6789"),
       57, "1.2.3"},
      {"an in-place line failing in its last field", workedLine().replace(56, 10, "1E999     ") + "xyz",
       57, "1E999     "},
  };
  for (const Reject& c : cases) {
    SCOPED_TRACE(c.what);
    SourceRecord r;
    EXPECT_FALSE(readSourceFields(c.line, r));
    const std::optional<UnreadableField> field = locateUnreadableField(c.line);
    ASSERT_TRUE(field.has_value());
    // The field is named as well as placed; no field from it on is located.
    EXPECT_EQ(locateField(c.line, field->index), std::nullopt);
    if (field->index > 0) {
      EXPECT_TRUE(locateField(c.line, field->index - 1).has_value());
    }
    EXPECT_EQ(field->firstColumn, c.firstColumn);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->lastColumn(), c.firstColumn + c.text.size() - 1);
  }
}

TEST(SourceLine, AReadableLineHasNoUnreadableField) {
  for (const std::string& line : {workedLine(), std::string(), std::string(Line().at(7, ",3"))}) {
    EXPECT_FALSE(locateUnreadableField(line).has_value()) << "'" << line << "'";
  }
}

TEST(SourceLine, EachFieldIsLocatedWhereTheReadingFindsIt) {
  struct Case {
    const char* what;
    std::string line;
    std::size_t index;
    std::size_t firstColumn;
    std::string text;
  };
  const Case cases[] = {
      {"the label in place", workedLine(), 7, 32, "A"},
      {"the frequency in place", workedLine(), 8, 57, "12.3456789"},
      {"the first J in place", workedLine(), 0, 7, " 3"},
      // A comma that ends the first J at once moves every later field one
      // column to the left.
      {"the label after a comma shift", workedLine().replace(6, 2, ",3"), 7, 31, " "},
      {"the frequency cut by a comma", workedLine().replace(56, 10, "1.5,      "), 8, 57, "1.5"},
      {"the frequency past the end of a short line", Line().at(32, "A"), 8, 57, "          "},
      {"the label past the end of a short line", Line().at(7, " 3"), 7, 32, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LocatedField> field = locateField(c.line, c.index);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(field->index, c.index);
    EXPECT_EQ(field->firstColumn, c.firstColumn);
    EXPECT_EQ(field->text(), c.text);
  }
}

}  // namespace
}  // namespace zeph::formats
