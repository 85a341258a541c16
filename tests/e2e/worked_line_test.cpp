/*
 * Converts one good line in a temporary directory with default options and checks the exit status,
 * both output streams and the target for exact bytes.
 */
#include <gtest/gtest.h>

#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

TEST(WorkedLine, ConvertsByteForByte) {
  TempDir dir;
  dir.write(kSourceName, kGoodSource);
  const RunResult run = runConverter(dir.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(dir.read(kTargetName), kGoodTarget);
  // Read back after the run, so a conversion that altered its own input fails here.
  EXPECT_EQ(dir.read(kSourceName), kGoodSource);
}

}  // namespace
}  // namespace zeph::testing
