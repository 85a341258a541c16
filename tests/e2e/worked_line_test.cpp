#include <gtest/gtest.h>

#include "support/run_converter.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

// Columns 7-8, 10-11, 13-14, 16-17, 19-20, 22-23, 27, 32 and 57-66 hold
// ' 3', ' 1', ' 2', ' 2', ' 0', ' 2', '0', 'A' and '12.3456789'.
constexpr std::string_view kWorkedSource =
    "       3  1  2  2  0  2   0    A                        12.3456789\r\n";
constexpr std::string_view kWorkedTarget =
    " 12345.67890     3    1  -  4      2       +  3  1   1005         \r\n";

TEST(WorkedLine, ConvertsByteForByte) {
  TempDir dir;
  dir.write(kSourceName, kWorkedSource);
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(dir.read(kTargetName), kWorkedTarget);
  EXPECT_EQ(dir.read(kSourceName), kWorkedSource);
}

}  // namespace
}  // namespace zeph::testing
