// The check: every finding a run's rules would give, in source order, then
// the summary, and the status the run ends with; no file touched.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifndef ZEPH2MORVA_WINE
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/system_errors.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

namespace fs = std::filesystem;

// linesOf splits the report at exactly this sequence, so a line that ended in any other way would
// show up glued to its neighbour and fail the comparison.
constexpr std::string_view kLineEnd = kStandardOutputLineEnd;

// The fields of a source line, each at its own columns.
struct Fields {
  // The defaults make a line without any finding. For the first state J 3 - Ka 1 = Kc 2 and for
  // the second J 2 - Ka 0 = Kc 2, so both parity signs can be told, and the ten characters of the
  // frequency fill columns 57-66. A test changes one or two fields and so knows where a finding
  // comes from.
  std::string firstJ = " 3", firstKa = " 1", firstKc = " 2";
  std::string secondJ = " 2", secondKa = " 0", secondKc = " 2";
  std::string spare = "0", label = "A", frequency = "12.3456789";
};

// Starts from 66 blanks, the last column of the frequency, and lays the fields over them. A field
// left empty stays blank, and the length stays 66 as long as no field runs past the end.
std::string lineOf(const Fields& fields) {
  std::string line(66, ' ');
  // Columns count from 1 as in the findings, the string from 0, hence the -1. As many characters
  // are replaced as are put in, so the fields further right do not move.
  const auto put = [&](std::size_t column, const std::string& text) { line.replace(column - 1, text.size(), text); };
  put(7, fields.firstJ);
  put(10, fields.firstKa);
  put(13, fields.firstKc);
  put(16, fields.secondJ);
  put(19, fields.secondKa);
  put(22, fields.secondKc);
  put(27, fields.spare);
  put(32, fields.label);
  // Right-aligned in ten columns: "NaN" gets 7 blanks in front and is quoted in the finding as '
  // NaN'. The text may have ten characters at most, since the subtraction is unsigned and would
  // wrap round for a longer one.
  put(57, std::string(10 - fields.frequency.size(), ' ') + fields.frequency);
  return line;
}

// The change is made on fresh defaults, so nothing carries over from one line to the next.
template <typename Change>
std::string lineWith(Change change) {
  Fields fields;
  change(fields);
  return lineOf(fields);
}

// Runs the converter in the folder with --check. Tests that need a limit, a fault or another user
// build their own options instead.
RunResult check(const TempDir& dir) {
  RunOptions options;
  options.arguments = {"--check"};
  return runConverter(dir.path(), options);
}

// The plain run that the check is measured against. It may write the target, so the tests call it
// after they have looked at what the check left behind.
RunResult convert(const TempDir& dir) { return runConverter(dir.path()); }

// The report's lines, each without its line end.
std::vector<std::string> linesOf(const std::string& output) {
  // Output without a byte gives an empty list, which is why callers assert that there are lines
  // before they take the last one as the summary.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find(kLineEnd, start);
    if (end == std::string::npos) {
      // The mark makes a cut last line differ from whatever is expected, so a missing line end
      // fails a test instead of passing unseen.
      lines.push_back(output.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(output.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

const std::string kFile = "ZEPH-data-A-sept08.txt:";

// One source line per case, checked alone, so that the finding and the summary are the whole
// report. The plain run then follows in the same folder and has to agree on the status and on
// whether the line is written.
TEST(Check, EachRuleGivesItsExactFinding) {
  const std::string good = lineOf({});
  struct Case {
    const char* rule;
    std::string line;
    std::string finding;  // empty: none
  };
  // Several cases rest on arithmetic. 99 + 1 is 100, three digits for two columns; the second Kc
  // is 99 as well, so that J - Ka still fits and no parity warning joins in. Kc 7 is neither 3 - 1
  // = 2 nor 3. "-900" without a point reads as -0.00009, its digits divided by 10,000,000. The
  // comma line puts 7 characters in place of 8, which moves Kc from columns 13-14 to 12-13.
  const std::vector<Case> cases = {
      {"a good line", good, ""},
      {"the -900 mark", lineWith([](Fields& f) { f.frequency = "-900.000"; }),
       "1.57-66: note: line dropped: the frequency '  -900.000' is -900, the mark of an unmeasured line"},
      {"not a number", lineWith([](Fields& f) { f.frequency = "NaN"; }),
       "1.57-66: note: line dropped: the frequency '       NaN' is not a number"},
      {"a label other than A or E", lineWith([](Fields& f) { f.label = "a"; }),
       "1.32: note: line dropped: the symmetry label 'a' in column 32 is neither A nor E"},
      {"the label one column to the right", " " + good.substr(0, 65),
       "1.32: note: line dropped: the symmetry label ' ' in column 32 is neither A nor E; the line looks shifted by "
       "one column (A in column 33)"},
      {"the label one column to the left", good.substr(1),
       "1.32: note: line dropped: the symmetry label ' ' in column 32 is neither A nor E; the line looks shifted by "
       "one column (A in column 31)"},
      {"a byte outside the printable ones", lineWith([](Fields& f) { f.label = "\x01"; }),
       "1.32: note: line dropped: the symmetry label '\\x01' in column 32 is neither A nor E"},
      {"an unreadable J", lineWith([](Fields& f) { f.firstJ = "\xe9" "1"; }),
       "1.7-8: error: the first state's J '\\xE91' is not a whole number: blanks, one sign and digits; a run stops "
       "here with status 64"},
      {"an unreadable spare digit", lineWith([](Fields& f) { f.spare = "x"; }),
       "1.27: error: the spare digit 'x' is not a whole number: blanks, one sign and digits; a run stops here with "
       "status 64"},
      {"an unreadable frequency", lineWith([](Fields& f) { f.frequency = "12.34.56"; }),
       "1.57-66: error: the frequency '  12.34.56' is not a number: digits with one point or none, a sign, an "
       "exponent, Infinity or NaN; blanks anywhere; a run stops here with status 64"},
      // A comma ends J at once: every later field stands one column to the
      // left, and the finding gives the columns as read.
      {"the comma shift", "      ," + lineWith([](Fields& f) { f.firstKc = " x"; }).substr(8),
       "1.12-13: error: the first state's Kc ' x' is not a whole number: blanks, one sign and digits; a run stops "
       "here with status 64"},
      {"a frequency too wide", lineWith([](Fields& f) { f.frequency = "1234.56789"; }),
       "1.57-66: warning: the frequency '1234.56789' times 1000 does not fit target columns 1-12: they are written "
       "as '************'"},
      {"J + 1 too wide", lineWith([](Fields& f) { f.secondJ = "99"; f.secondKc = "99"; }),
       "1.16-17: warning: the second state's J '99' + 1 does not fit target columns 46-47: they are written as "
       "'**'"},
      {"a parity sign left as the zero byte", lineWith([](Fields& f) { f.firstKc = " 7"; }),
       "1.7-14: warning: the first state's parity sign (target column 26) is written as the zero byte: J 3, Ka 1, "
       "Kc 7 has Kc neither J - Ka nor J - Ka + 1"},
      {"no sign for an E line", lineWith([](Fields& f) { f.label = "E"; f.firstKc = " 7"; }), ""},
      {"-900 without a point", lineWith([](Fields& f) { f.frequency = "-900"; }),
       "1.57-66: warning: the frequency '      -900' has no decimal point and reads as -0.00009, which is converted: "
       "write -900.000 to drop the line"},
      {"a blank frequency", lineWith([](Fields& f) { f.frequency = ""; }),
       "1.57-66: warning: the frequency is blank, which reads as 0 and is converted"},
      {"a line that ends before the frequency", good.substr(0, 40),
       "1.57-66: warning: the line ends at column 40, before the frequency, which reads as 0 and is converted"},
      {"a zero frequency written out", lineWith([](Fields& f) { f.frequency = "0.0"; }), ""},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.rule);
    TempDir dir;
    dir.write(kSourceName, entry.line + "\r\n");
    const RunResult checked = check(dir);
    const std::vector<std::string> lines = linesOf(checked.standardOutput);
    // Guards the calls to back() below, which need at least one line.
    ASSERT_FALSE(lines.empty());
    if (entry.finding.empty()) {
      // The one line left is the summary, which is there with or without findings.
      EXPECT_EQ(lines.size(), 1u) << checked.standardOutput;
    } else {
      ASSERT_EQ(lines.size(), 2u) << checked.standardOutput;
      EXPECT_EQ(lines[0], kFile + entry.finding);
    }
    // The summary speaks of the whole file, so its text follows the name directly, with no line
    // number. The singular "1 line" is part of what is tested.
    EXPECT_TRUE(lines.back().starts_with(kFile.substr(0, kFile.size() - 1) + ": summary: 1 line read; "))
        << lines.back();
    // Errors found by the check belong to its report on standard output. Standard error stays
    // empty even for the cases that end with status 64.
    EXPECT_EQ(checked.standardError, "");
    // The status is the run's, and the run agrees the line is written or not.
    const RunResult run = convert(dir);
    // The run comes after the check, so the check has seen a folder without a target, and a target
    // found below can only be the run's.
    EXPECT_EQ(checked.exitStatus, run.exitStatus);
    const bool written = lines.back().find("; 1 would be written") != std::string::npos;
    // A target of exactly one line's bytes counts as written. A missing target and an empty one
    // both count as not written, which covers dropped lines and lines that stop the run.
    EXPECT_EQ(dir.exists(kTargetName) && dir.read(kTargetName).size() == kTargetLineBytes, written);
  }
}

// Puts many kinds of line into one source, to show that the check goes on after a line that would
// stop a run and still keeps its findings in source order with the right line numbers.
TEST(Check, TheNewUsersFourteenLinesTellEverythingAtOnce) {
  const std::string good = lineOf({});
  const std::vector<std::string> lines = {
      good,
      lineWith([](Fields& f) { f.frequency = "-900.000"; }),
      lineWith([](Fields& f) { f.label = "a"; }),
      lineWith([](Fields& f) { f.label = " "; }),
      lineWith([](Fields& f) { f.frequency = "NaN"; }),
      lineWith([](Fields& f) { f.frequency = "1234.56789"; }),
      lineWith([](Fields& f) { f.firstJ = "99"; f.firstKc = "98"; }),
      lineWith([](Fields& f) { f.firstKc = " 7"; }),
      lineWith([](Fields& f) { f.frequency = "-900"; }),
      good.substr(0, 40),
      " " + good.substr(0, 65),
      good.substr(1),
      lineWith([](Fields& f) { f.firstKa = "x1"; }),
      lineWith([](Fields& f) { f.frequency = "12.34.56"; }),
  };
  std::string source;
  for (const std::string& line : lines) source += line + "\r\n";
  TempDir dir;
  dir.write(kSourceName, source);
  const RunResult checked = check(dir);
  const std::vector<std::string> expected = {
      kFile + "2.57-66: note: line dropped: the frequency '  -900.000' is -900, the mark of an unmeasured line",
      kFile + "3.32: note: line dropped: the symmetry label 'a' in column 32 is neither A nor E",
      kFile + "4.32: note: line dropped: the symmetry label ' ' in column 32 is neither A nor E",
      kFile + "5.57-66: note: line dropped: the frequency '       NaN' is not a number",
      kFile + "6.57-66: warning: the frequency '1234.56789' times 1000 does not fit target columns 1-12: they are "
              "written as '************'",
      kFile + "7.7-8: warning: the first state's J '99' + 1 does not fit target columns 28-29: they are written "
              "as '**'",
      kFile + "8.7-14: warning: the first state's parity sign (target column 26) is written as the zero byte: J 3, "
              "Ka 1, Kc 7 has Kc neither J - Ka nor J - Ka + 1",
      kFile + "9.57-66: warning: the frequency '      -900' has no decimal point and reads as -0.00009, which is "
              "converted: write -900.000 to drop the line",
      kFile + "10.57-66: warning: the line ends at column 40, before the frequency, which reads as 0 and is converted",
      kFile + "11.32: note: line dropped: the symmetry label ' ' in column 32 is neither A nor E; the line looks "
              "shifted by one column (A in column 33)",
      kFile + "12.32: note: line dropped: the symmetry label ' ' in column 32 is neither A nor E; the line looks "
              "shifted by one column (A in column 31)",
      kFile + "13.10-11: error: the first state's Ka 'x1' is not a whole number: blanks, one sign and digits; a run "
              "stops here with status 64",
      kFile + "14.57-66: error: the frequency '  12.34.56' is not a number: digits with one point or none, a sign, "
              "an exponent, Infinity or NaN; blanks anywhere; a run stops here with status 64",
      "ZEPH-data-A-sept08.txt: summary: 14 lines read; 6 would be written (6 before the first line that stops the "
      "run), 5 of them with a warning; 6 dropped (1 by the -900 mark, 1 not a number, 4 by the label); 2 would "
      "stop the run; the target out-MORVA-A-sept08.txt is missing: a run creates it; a run would end with status "
      "64 (only a run can meet a full disk or quota, 38, a refused read, 39, or close, 28, a lack of memory, 41, "
      "or of file handles, 30)",
  };
  // Compares the whole list at once, so an extra finding, a missing one or a wrong order fails as
  // surely as a wrong text.
  EXPECT_EQ(linesOf(checked.standardOutput), expected);
  EXPECT_EQ(checked.exitStatus, 64);
  EXPECT_EQ(checked.standardError, "");
  // Has to stand before the plain run on the next lines, which may create the target itself.
  EXPECT_FALSE(dir.exists(kTargetName));
  EXPECT_EQ(convert(dir).exitStatus, 64);
}

// The line after control-Z has an unreadable J, which would be an error with status 64 if it were
// read. Status 0 and a single finding therefore show that reading stopped.
TEST(Check, AControlZLineEndsTheSourceAndTheLinesAfterItAreCounted) {
  TempDir dir;
  const std::string good = lineOf({});
  // The last line has no line end and still counts: the two lines after control-Z are the one with
  // "xx" and this one.
  dir.write(kSourceName, good + "\r\n\x1a\r\n" + lineWith([](Fields& f) { f.firstJ = "xx"; }) + "\r\n" + good);
  const RunResult checked = check(dir);
  const std::vector<std::string> lines = linesOf(checked.standardOutput);
  ASSERT_EQ(lines.size(), 2u) << checked.standardOutput;
  // The finding is about the line as a whole, so a line number stands there without columns.
  EXPECT_EQ(lines[0], kFile + "2: note: a line of control-Z alone ends the source here: a run never reads the 2 "
                              "lines after it");
  EXPECT_NE(lines[1].find(": summary: 1 line read; 1 would be written, 0 of them with a warning; 0 dropped"),
            std::string::npos);
  EXPECT_NE(lines[1].find("; 2 lines after control-Z never read;"), std::string::npos);
  EXPECT_EQ(checked.exitStatus, 0);
}

// The first line is good in its 66 columns and then runs on for two more read blocks. It must give
// no finding, and its remains must not be taken for further lines.
TEST(Check, ALongLineIsCutAsTheRunCutsIt) {
  // Past the block the source is read in, only the line's first columns
  // count: the error far out is never seen, by the run or the check.
  TempDir dir;
  const std::string longLine = lineOf({}) + std::string(kReadBlockBytes * 2, 'x');
  dir.write(kSourceName, longLine + "\n" + lineWith([](Fields& f) { f.label = "b"; }) + "\n");
  const RunResult checked = check(dir);
  const std::vector<std::string> lines = linesOf(checked.standardOutput);
  ASSERT_EQ(lines.size(), 2u) << checked.standardOutput;
  // The number 2 shows that the long line was counted once, although it was read over several
  // blocks.
  EXPECT_EQ(lines[0], kFile + "2.32: note: line dropped: the symmetry label 'b' in column 32 is neither A nor E");
  EXPECT_EQ(checked.exitStatus, 0);
}

// Many sources made of lines of every kind: the check's status is the run's,
// the first error is where the run stopped, and what it would write is what
// the run wrote.
TEST(Check, AgreesWithTheRunOnManyGeneratedSources) {
  // A mix of clean lines, lines with a warning, dropped lines, lines that stop the run, lines cut
  // short or shifted, control-Z, and empty or blank lines. Chance puts them in orders that the
  // hand-written tests do not have, such as an error after control-Z, which must not count.
  const std::vector<std::string> kinds = {
      lineOf({}),
      lineWith([](Fields& f) { f.label = "E"; f.firstKa = " 0"; }),
      lineWith([](Fields& f) { f.frequency = "-900.000"; }),
      lineWith([](Fields& f) { f.frequency = "-900"; }),
      lineWith([](Fields& f) { f.frequency = "nan"; }),
      lineWith([](Fields& f) { f.label = "a"; }),
      lineWith([](Fields& f) { f.firstKa = "x1"; }),
      lineWith([](Fields& f) { f.frequency = "1.2.3"; }),
      lineWith([](Fields& f) { f.frequency = "99999.9"; }),
      lineWith([](Fields& f) { f.firstKc = " 9"; }),
      lineWith([](Fields& f) { f.secondJ = "-5"; }),
      lineWith([](Fields& f) { f.frequency = "1.5E2"; }),
      lineOf({}).substr(0, 33),
      lineOf({}).substr(0, 20),
      "      ," + lineOf({}).substr(8),
      " " + lineOf({}).substr(0, 65),
      "\x1a",
      "",
      "   ",
  };
  // The C++ standard fixes the sequence this generator gives for a seed. The picks below use plain
  // remainders, because the standard's distributions may give other values with another library.
  std::mt19937 random(20270101);
  std::map<int, int> endings;
  for (int source = 0; source < 60; ++source) {
    // From 0 to 11 lines, so an empty source is among the possible ones.
    const int count = static_cast<int>(random() % 12);
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      bytes += kinds[random() % kinds.size()];
      // Both line ends are mixed within one source, so neither the check nor the run can settle on
      // one kind from the first line.
      bytes += random() % 2 == 0 ? "\r\n" : "\n";
    }
    // Prints the source with its control characters escaped, so a failure shows the line ends and
    // any control-Z and can be made again by hand.
    SCOPED_TRACE(::testing::PrintToString(bytes));
    TempDir dir;
    dir.write(kSourceName, bytes);
    const RunResult checked = check(dir);
    const RunResult run = convert(dir);
    EXPECT_EQ(checked.exitStatus, run.exitStatus) << checked.standardOutput;
    // Counted for the two conditions after the loop.
    ++endings[run.exitStatus];
    const std::vector<std::string> lines = linesOf(checked.standardOutput);
    ASSERT_FALSE(lines.empty());
    const std::string& summary = lines.back();
    if (run.exitStatus == 0) {
      const std::size_t at = summary.find(" read; ");
      ASSERT_NE(at, std::string::npos) << summary;
      // " read; " is 7 characters, so the number starts at + 7, and stoul stops at the blank after
      // it. For "3 lines read; 2 would be written" this gives 2. The first match is the right one:
      // the words on lines after control-Z also hold " read;", but come later.
      const std::size_t written = std::stoul(summary.substr(at + 7));
      // A run that had nothing to write need not have made a target, so a missing one counts as 0
      // bytes.
      const std::size_t targetBytes = dir.exists(kTargetName) ? dir.read(kTargetName).size() : 0;
      // Target lines all have the same length, so the number of lines can be told from the size
      // alone.
      EXPECT_EQ(written * kTargetLineBytes, targetBytes) << summary;
    } else if (run.exitStatus == 64) {
      // The first error names the line the run stopped at, as the run tells
      // it with ZEPH2MORVA_LOCATE.
      std::string firstError;
      // Findings stand in source order, so the first error in the report belongs to the earliest
      // line that stops a run. Notes and warnings before it are passed over.
      for (const std::string& line : lines) {
        if (line.find(": error: ") != std::string::npos) {
          firstError = line;
          break;
        }
      }
      ASSERT_FALSE(firstError.empty()) << checked.standardOutput;
      // The lines it would write before that one are those the run wrote.
      const std::size_t before = summary.find(" would be written (");
      ASSERT_NE(before, std::string::npos) << summary;
      // " would be written (" is 19 characters, so this reads the number inside the brackets. The
      // number before those words also counts lines after the first error, which the check goes on
      // to look at but the run never reaches.
      const std::size_t writtenBefore = std::stoul(summary.substr(before + 19));
      EXPECT_EQ(writtenBefore * kTargetLineBytes, dir.exists(kTargetName) ? dir.read(kTargetName).size() : 0)
          << summary;
      // A second run, now told to name the place where it stops. It may write the target again, so
      // the size was compared before it starts.
      RunOptions located;
      located.environment = {{"ZEPH2MORVA_LOCATE", "1"}};
      const RunResult again = runConverter(dir.path(), located);
      const std::string prefix = "forrtl: source line ";
      ASSERT_TRUE(again.standardError.starts_with(prefix)) << again.standardError;
      // "forrtl: source line N, columns A-B: 'TEXT'": the finding is N.A-B,
      // or N.A for a field of one column.
      const std::string& told = again.standardError;
      const std::size_t comma = told.find(", columns ");
      // Each search starts at the mark found before it, so the dash and the colon are those of the
      // columns. A minus sign or colon in the quoted text comes later and is not taken for them.
      const std::size_t dash = told.find('-', comma);
      const std::size_t colon = told.find(':', dash);
      const std::string lineNumber = told.substr(prefix.size(), comma - prefix.size());
      const std::string first = told.substr(comma + 10, dash - comma - 10);
      const std::string last = told.substr(dash + 1, colon - dash - 1);
      const std::string where = lineNumber + "." + first + (first == last ? "" : "-" + last) + ": error: ";
      EXPECT_TRUE(firstError.starts_with(kFile + where)) << firstError << " / " << told;
    }
  }
  // The sources are random but fixed: both endings are met many times.
  EXPECT_GE(endings[0], 10);
  // Without these two, a change to the kinds or the seed could leave one of the branches above
  // hardly used, and the test would still pass.
  EXPECT_GE(endings[64], 10);
}


// A refused read of the source ends the check as it ends a run, after every
// finding before it has been told.
TEST(FaultCheck, ARefusedReadEndsTheCheckAsItEndsARunAfterTheFindingsBeforeIt) {
  TempDir dir;
  // Three blocks of the source; the second read is refused.
  const std::string source = times(std::string(kDroppedSource), 3000);
  dir.write(kSourceName, source);
  // The first read goes through and the second fails, so the check has findings to tell before the
  // fault comes.
  RunOptions options = withSeamFaults({refuse("read", 2, kReadFault)});
  options.arguments = {"--check"};
  const RunResult checked = runConverter(dir.path(), options);
  EXPECT_EQ(checked.exitStatus, 39);
  // Two lines and nothing else: the system's own text for the fault, then the severe line with
  // number 39, which is also the exit status.
  EXPECT_EQ(checked.standardError, systemErrorLine(kReadFault) + severeLine(39, "error during read", 55, dir));
  const std::vector<std::string> lines = linesOf(checked.standardOutput);
  // Every line of the first block, whole: no line cut, no summary.
  const std::size_t inFirstBlock = kReadBlockBytes / kDroppedSource.size();
  ASSERT_EQ(lines.size(), inFirstBlock) << checked.standardOutput.substr(checked.standardOutput.size() - 200);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], kFile + std::to_string(i + 1) +
                            ".32: note: line dropped: the symmetry label 'a' in column 32 is neither A nor E");
  }
  EXPECT_EQ(dir.read(kSourceName), source);
  EXPECT_FALSE(dir.exists(kTargetName));
}

#ifndef ZEPH2MORVA_WINE
// Every file of the folder: its name, bytes and modification time.
struct Entry {
  std::string bytes;
  fs::file_time_type modified;
  fs::file_type type;
  // Compares bytes, time and type. The maps compare their entries with it, so two snapshots are
  // equal only if names and contents match as well.
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> snapshotOf(const TempDir& dir) {
  std::map<std::string, Entry> entries;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    // Only a regular file is read. Opening a FIFO here would wait for a writer that never comes,
    // and a directory has no bytes to read, so both are told by their type and time.
    const bool regular = entry.is_regular_file();
    entries[entry.path().filename().string()] = {regular ? dir.read(entry.path().filename().string()) : "",
                                                 fs::last_write_time(entry.path()), entry.symlink_status().type()};
  }
  return entries;
}

// Waits, up to a deadline, until the process is stopped in a write to a
// pipe that is full; false if it never is.
bool waitUntilWritingToAFullPipe(pid_t process) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // On Linux this file names the kernel function the process sleeps in. It is opened anew in each
  // round, since its content changes with what the process is doing.
  const fs::path wchan = fs::path("/proc") / std::to_string(process) / "wchan";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(wchan);
    std::string where;
    std::getline(file, where);
    // "pipe_write", or "anon_pipe_write" on newer kernels.
    if (where.ends_with("pipe_write")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(Check, TouchesNoFileAndStopsNoRunStartedBesideIt) {
  TempDir dir;
  // A finding on every line: the report outgrows any pipe, and the check
  // waits on its standard output while the run goes on beside it.
  dir.write(kSourceName, times(std::string(kDroppedSource), 20000) + std::string(kGoodSource));
  dir.write(kTargetName, "a former target\r\n");
  dir.write("notes.txt", "kept\n");
  // The times are set far back, so that a write during the test gives a clearly different time
  // even where the file system keeps coarse ones.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const std::string_view name : {kSourceName, kTargetName, std::string_view("notes.txt")}) {
    fs::last_write_time(dir / name, longAgo);
  }
  // Has to come after the times are set, or the snapshot would hold the times at which the files
  // were made.
  const auto before = snapshotOf(dir);

  // An empty folder first: a run would create the source there, the check may only say so.
  TempDir empty;
  RunOptions options;
  options.arguments = {"--check"};
  const RunResult inEmpty = runConverter(empty.path(), options);
  EXPECT_EQ(inEmpty.exitStatus, 0);
  EXPECT_NE(inEmpty.standardOutput.find("the source is missing: a run creates it empty"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(empty.path())) << "a missing source stays missing, a missing target too";

  bool checkStillRunning = false;
  RunResult beside;
  bool checkWaiting = false;
  // Called with the process number while the check is running. A complete run takes place inside
  // it, while the check is held up by its full pipe.
  options.whileRunning = [&](pid_t checking) {
    // Once the check waits on its full standard output, it has looked at
    // both files and holds the source open.
    checkWaiting = waitUntilWritingToAFullPipe(checking);
    beside = convert(dir);
    siginfo_t info{};
    // WNOHANG returns at once, and si_pid stays 0 if the check has not ended. WNOWAIT leaves an
    // ended process to be collected by runConverter, which still needs its status.
    checkStillRunning = waitid(P_PID, static_cast<id_t>(checking), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                        info.si_pid == 0;
  };
  const RunResult checked = runConverter(dir.path(), options);
  // Both conditions come before the results. If the check had ended early, the run would have had
  // the folder to itself and its success would prove nothing.
  ASSERT_TRUE(checkWaiting) << "the check never came to wait on its standard output";
  ASSERT_TRUE(checkStillRunning) << "the run beside ended after the check: nothing was shown; the check ended "
                                 << checked.exitStatus << " " << checked.standardError << " "
                                 << checked.standardOutput.substr(0, 300);
  EXPECT_EQ(beside.exitStatus, 0) << beside.standardError;
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
  EXPECT_EQ(checked.exitStatus, 0);
  // 20,000 dropped lines and one good one make 20,001. The check, held up in the middle, still
  // reads its source to the end after the run beside it has finished.
  EXPECT_NE(checked.standardOutput.find("20001 lines read; 1 would be written"), std::string::npos);

  // Before the run beside, the check alone: nothing changed at all.
  TempDir again;
  again.write(kSourceName, kGoodSource);
  again.write(kTargetName, "a former target\r\n");
  for (const std::string_view name : {kSourceName, kTargetName}) fs::last_write_time(again / name, longAgo);
  const auto alone = snapshotOf(again);
  // The options are used again, and the callback left in them would start another run in the first
  // folder.
  options.whileRunning = nullptr;
  EXPECT_EQ(runConverter(again.path(), options).exitStatus, 0);
  EXPECT_EQ(snapshotOf(again), alone);
  // After the run beside: only the target it wrote has changed.
  auto after = snapshotOf(dir);
  // The sizes are compared before the target is taken out of both maps, so a file added to the
  // folder or lost from it is noticed.
  EXPECT_EQ(after.size(), before.size());
  after.erase(std::string(kTargetName));
  auto untouched = before;
  untouched.erase(std::string(kTargetName));
  EXPECT_EQ(after, untouched);
}

// Holds a lock on a file as another run would, for as long as it lives.
class HeldLock {
 public:
  // The lock belongs to this open file, not to the process, so it also stands against a converter
  // started from this test. O_CLOEXEC keeps the converter from inheriting the descriptor and with
  // it the lock. The file must exist, since opening does not create it.
  explicit HeldLock(const fs::path& file) : fd_(open(file.c_str(), O_RDWR | O_CLOEXEC)) {
    // Zeroed, which the system asks of l_pid for this kind of lock. Start and length 0 from
    // SEEK_SET cover the whole file, however long it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Does not wait: if someone else has the lock, or the file could not be opened, held() stays
    // false and the test stops there.
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~HeldLock() {
    // Closing the only descriptor lets the lock go.
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// The folder in each state a run meets at its opens and its lines: the
// check, run first, ends as the run that follows ends, and changes nothing.
TEST(Check, EndsAsTheRunEndsInEveryStateOfTheFolder) {
  // Root may change to another user, and the rights set below mean something only for a user who
  // is not root, since root reads and writes regardless of them.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as an unprivileged user";
  const std::string kept = std::string(kGoodSource);
  const std::string dropped = std::string(kDroppedSource);
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setUp;
    int status;
    std::string told;  // in the summary
    // The largest file the converter may write, in bytes; without a value no limit is set.
    std::optional<rlim_t> sizeLimit = std::nullopt;
    // Name of the file to hold locked during both the check and the run, or null for none.
    const char* locked = nullptr;
  };
  const auto file = [](std::string_view name, std::string bytes, fs::perms mode) {
    // Captures by value, because the returned function is called long after this one has returned.
    // The rights are set in a step of their own, so the process's mask does not change them.
    return [=](const TempDir& dir) {
      dir.write(name, bytes);
      fs::permissions(dir / name, mode);
    };
  };
  // The order counts: the file is written first, and only then does the second step take rights
  // away from the folder.
  const auto both = [](auto first, auto second) {
    return [=](const TempDir& dir) {
      first(dir);
      second(dir);
    };
  };
  const auto folderReadOnly = [](const TempDir& dir) { fs::permissions(dir.path(), fs::perms(0555)); };
  const auto directory = [](std::string_view name) {
    return [=](const TempDir& dir) { fs::create_directory(dir / name); };
  };
  const auto fifo = [](std::string_view name) {
    return [=](const TempDir& dir) {
      // ASSERT_EQ leaves only this function, not the test. The test would go on with the folder as
      // it is.
      ASSERT_EQ(mkfifo((dir / name).c_str(), 0666), 0);
      // Whatever the mask: a run that could only read it would wait there.
      fs::permissions(dir / name, fs::perms(0666));
    };
  };
  const fs::perms readWrite = fs::perms(0666);
  const fs::perms readOnly = fs::perms(0444);
  // A target that refuses writing costs a run its status only if a line is written: the read-only
  // target gives 47 with the good source and 0 with the dropped one, and the FIFO 38 and 0
  // likewise. For the size limit, three lines against room for two and 10 bytes more fail in the
  // third, while two lines that fill their limit exactly still fit.
  const std::vector<Case> cases = {
      {"source missing", [](const TempDir&) {}, 0, "the source is missing: a run creates it empty"},
      {"source missing, folder read-only", folderReadOnly, 9, "the source cannot be opened: a run ends with 9"},
      {"source without rights", file(kSourceName, kept, fs::perms::none), 9, "a run ends with 9"},
      {"source read-only", file(kSourceName, kept, readOnly), 0, "1 would be written"},
      {"source a directory", directory(kSourceName), 30, "the source cannot be opened: a run ends with 30"},
      {"target read-only, a line to write",
       both(file(kSourceName, kept, readWrite), file(kTargetName, "old\r\n", readOnly)), 47,
       "is read-only: a run that writes a line ends with 47"},
      {"target read-only, no line to write",
       both(file(kSourceName, dropped, readWrite), file(kTargetName, "old\r\n", readOnly)), 0,
       "is read-only: a run that writes a line ends with 47"},
      {"target a directory", both(file(kSourceName, kept, readWrite), directory(kTargetName)), 30,
       "cannot be opened: a run that comes to it ends with 30"},
      {"target missing, folder read-only", both(file(kSourceName, kept, readWrite), folderReadOnly), 9,
       "cannot be opened: a run that comes to it ends with 9"},
      {"target a FIFO, a line to write", both(file(kSourceName, kept, readWrite), fifo(kTargetName)), 38,
       "is not a regular file: a run that writes a line ends with 38"},
      {"target a FIFO, no line to write", both(file(kSourceName, dropped, readWrite), fifo(kTargetName)), 0,
       "is not a regular file"},
      {"past the file-size limit", file(kSourceName, kept + kept + kept, readWrite), 38, "3 would be written",
       rlim_t{2 * kTargetLineBytes + 10}},
      {"within the file-size limit", file(kSourceName, kept + kept, readWrite), 0, "2 would be written",
       rlim_t{2 * kTargetLineBytes}},
      {"source held by another process", file(kSourceName, kept, readWrite), 30,
       "the source cannot be opened: a run ends with 30", std::nullopt, kSourceName.data()},
      {"target held by another process",
       both(file(kSourceName, kept, readWrite), file(kTargetName, "", readWrite)), 30,
       "cannot be opened: a run that comes to it ends with 30", std::nullopt, kTargetName.data()},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    TempDir dir;
    // Opens the folder to the unprivileged user, who must be able to create files in it. It comes
    // before setUp, since a case may take these rights away again.
    fs::permissions(dir.path(), fs::perms::all);
    entry.setUp(dir);
    // Declared outside the if, so that the lock lasts through the check and the run. It is taken
    // after setUp, when the file is there.
    std::optional<HeldLock> lock;
    if (entry.locked != nullptr) {
      lock.emplace(dir / entry.locked);
      ASSERT_TRUE(lock->held());
    }
    RunOptions options;
    // Both the check and the run go as this user, for whom the rights set by the case hold.
    options.runAs = {kNobodyUser, kNobodyGroup};
    options.fileSizeLimit = entry.sizeLimit;
    options.timeout = std::chrono::seconds(20);
    options.arguments = {"--check"};
    // The tests run as root, which reads every file whatever its rights.
    const auto before = snapshotOf(dir);
    const RunResult checked = runConverter(dir.path(), options);
    // Compared before the plain run, which may well change the folder.
    EXPECT_EQ(snapshotOf(dir), before);
    EXPECT_EQ(checked.exitStatus, entry.status) << checked.standardOutput;
    EXPECT_NE(checked.standardOutput.find(entry.told), std::string::npos) << checked.standardOutput;
    // The blank after the number keeps a short status from matching a longer one: "status 3" would
    // also be found in "status 38".
    EXPECT_NE(checked.standardOutput.find("; a run would end with status " + std::to_string(entry.status) + " "),
              std::string::npos)
        << checked.standardOutput;
    EXPECT_EQ(checked.standardError, "");
    // Only the arguments change, so the run meets the same user, limits and lock as the check did.
    options.arguments = {};
    const RunResult run = runConverter(dir.path(), options);
    EXPECT_EQ(run.exitStatus, entry.status) << run.standardError;
    // Gives back the rights a case took from the folder, before the TempDir is destroyed.
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  }
}

TEST(Check, ASourceThatIsNoRegularFileIsNotRead) {
  // A FIFO nobody writes: reading it would wait, and take a run's bytes.
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / kSourceName).c_str(), 0666), 0);
  RunOptions options;
  options.arguments = {"--check"};
  // If the check did open the FIFO to read it, it would wait without end. The limit turns that
  // into a failure seen in timedOut.
  options.timeout = std::chrono::seconds(20);
  const RunResult checked = runConverter(dir.path(), options);
  EXPECT_FALSE(checked.timedOut);
  EXPECT_EQ(checked.exitStatus, 0);
  EXPECT_NE(checked.standardOutput.find("the source is not a regular file: its lines are not read, and a run may "
                                        "still end 64, 47 or 38"),
            std::string::npos)
      << checked.standardOutput;
  EXPECT_FALSE(dir.exists(kTargetName));
}
// The check must end by the event just as a run does: control-C kills the process by the signal
// itself, so there is no exit status and -1 is expected, while the other two end it with status 1
// or 2 and no signal.
TEST(Check, AConsoleEventDuringTheCheckEndsItAsItEndsARun) {
  struct Case {
    int signal;
    const char* name;
    int status;
    int killedBy;
  };
  for (const Case& c : {Case{SIGINT, "control-C", -1, SIGINT}, Case{SIGQUIT, "control-BREAK", 1, 0},
                        Case{SIGHUP, "window-CLOSE", 2, 0}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A finding on every line: the report fills standard output's pipe,
    // which is read only after the event, so the check is under way, past
    // its start, when it comes.
    const std::string source = times(std::string(kDroppedSource), 50000);
    dir.write(kSourceName, source);
    bool duringTheCheck = false;
    RunOptions options;
    options.arguments = {"--check"};
    options.keepTraceback = true;
    options.whileRunning = [&](pid_t checking) {
      const bool waiting = waitUntilWritingToAFullPipe(checking);
      siginfo_t info{};
      // WNOWAIT leaves an ended check uncollected, so its process number cannot pass to another
      // process before the signal is sent below.
      duringTheCheck = waiting && waitid(P_PID, static_cast<id_t>(checking), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == 0;
      // Sent even if the check never came to wait, so that it is not left running; the assertion
      // after the run then reports the failed condition.
      kill(checking, c.signal);
    };
    const RunResult checked = runConverter(dir.path(), options);
    ASSERT_TRUE(duringTheCheck) << "the check had ended before the event";
    EXPECT_EQ(checked.killedBy, c.killedBy);
    EXPECT_EQ(checked.exitStatus, c.status);
    EXPECT_EQ(checked.standardError, eventLine(c.name));
    // The report breaks off where the event met it. A summary would mean that the check had gone
    // on to the end of the source.
    EXPECT_EQ(checked.standardOutput.find(": summary: "), std::string::npos);
    EXPECT_EQ(dir.read(kSourceName), source);
    EXPECT_FALSE(dir.exists(kTargetName));
  }
}
#endif

}  // namespace
}  // namespace zeph::testing
