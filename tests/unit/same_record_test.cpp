/*
 * Checks the record comparison and the printed form that the other tests use for their verdicts
 * and failure messages. Records that differ in a single member must compare unequal, and a record
 * must equal itself. Frequencies are held to their bit patterns, so the cases lean on signed zeros
 * and NaNs, where == would give another answer.
 */
#include "support/same_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace zeph::testing {
namespace {

using formats::SourceRecord;
using formats::TargetRecord;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SameRecord, EveryMemberOfASourceRecordCounts) {
  // Each entry must set a value other than the member's default, or the inequality below fails. A
  // member added to the record needs its own entry, since a comparison that ignored it would still
  // pass here.
  void (*const changes[])(SourceRecord&) = {
      [](SourceRecord& r) { r.firstJ = 1; },     [](SourceRecord& r) { r.firstKa = 1; },
      [](SourceRecord& r) { r.firstKc = 1; },    [](SourceRecord& r) { r.secondJ = 1; },
      [](SourceRecord& r) { r.secondKa = 1; },   [](SourceRecord& r) { r.secondKc = 1; },
      [](SourceRecord& r) { r.spareDigit = 1; }, [](SourceRecord& r) { r.symmetry = 'A'; },
      [](SourceRecord& r) { r.frequency = -0.0; },
  };
  for (const auto change : changes) {
    // A fresh record each time, so that exactly one member differs from the default.
    SourceRecord changed;
    change(changed);
    EXPECT_FALSE(sameRecord(changed, SourceRecord{})) << changed;
    EXPECT_TRUE(sameRecord(changed, changed)) << changed;
  }
}

TEST(SameRecord, EveryMemberOfATargetRecordCounts) {
  // Of blankTail only the last byte changes, which catches a comparison that stops short of the
  // end.
  void (*const changes[])(TargetRecord&) = {
      [](TargetRecord& r) { r.scaledFrequency = -0.0; }, [](TargetRecord& r) { r.leadZero = 1; },
      [](TargetRecord& r) { r.firstJ = 1; },             [](TargetRecord& r) { r.firstKa = 1; },
      [](TargetRecord& r) { r.firstSign = '+'; },        [](TargetRecord& r) { r.firstJPlusOne = 1; },
      [](TargetRecord& r) { r.midZero = 1; },            [](TargetRecord& r) { r.secondJ = 1; },
      [](TargetRecord& r) { r.secondKa = 1; },           [](TargetRecord& r) { r.secondSign = '\0'; },
      [](TargetRecord& r) { r.secondJPlusOne = 1; },     [](TargetRecord& r) { r.fixedOne = 1; },
      [](TargetRecord& r) { r.fixedCode = 1; },          [](TargetRecord& r) { r.blankTail[5] = 'x'; },
  };
  for (const auto change : changes) {
    TargetRecord changed;
    change(changed);
    EXPECT_FALSE(sameRecord(changed, TargetRecord{})) << changed;
    EXPECT_TRUE(sameRecord(changed, changed)) << changed;
  }
}

TEST(SameRecord, TheFrequencyBitForBit) {
  struct Case {
    double x, y;
    bool same;
  };
  // By == the first pair would be equal and the second unequal; the last pair are neighbouring
  // doubles.
  const Case cases[] = {
      {0.0, -0.0, false}, {kNaN, kNaN, true}, {kNaN, -kNaN, false}, {1.0, 1.0, true}, {1.0, 1.0000000000000002, false},
  };
  for (const Case& c : cases) {
    SourceRecord x, y;
    x.frequency = c.x;
    y.frequency = c.y;
    EXPECT_EQ(sameRecord(x, y), c.same) << x << " and " << y;
    TargetRecord tx, ty;
    tx.scaledFrequency = c.x;
    ty.scaledFrequency = c.y;
    EXPECT_EQ(sameRecord(tx, ty), c.same) << tx << " and " << ty;
  }
}

TEST(SameRecord, ARecordShownForAMessage) {
  SourceRecord record{3, 1, 2, 2, 0, 2, 0, 'A', -0.0};
  std::ostringstream shown;
  shown << record;
  EXPECT_EQ(shown.str(), "{3, 1, 2, 2, 0, 2, 0, 'A', -0 (0x8000000000000000)}");
  TargetRecord target;
  // A NUL is printed as 0x00, while the blank firstSign appears in quotes.
  target.secondSign = '\0';
  std::ostringstream shownTarget;
  shownTarget << target;
  EXPECT_EQ(shownTarget.str(), "{0 (0x0000000000000000), 0, 0, 0, ' ', 0, 0, 0, 0, 0x00, 0, 0, 0, {' ' ' ' ' ' ' ' ' ' ' '}}");
}

}  // namespace
}  // namespace zeph::testing
