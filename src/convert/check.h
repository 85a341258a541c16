// The check: what a run of the current folder would do, told on standard
// output without touching any file.
#pragma once

namespace zeph::convert {

struct CheckEnd {
  // The status a run of the folder in its present state would end with.
  int status = 0;
  // Non-zero: standard output refused the report, with this system code.
  int outputError = 0;
};

// Reads the source by the rules of a run, through the run's own readers,
// drop rules, mapping and target layout, and reports on standard output one
// finding a line, in source order, then a summary line. Creates no file,
// writes none, takes no lock and changes no modification time; a source
// that is not a regular file is not read. A refused read of the source ends
// the process as it ends a run.
CheckEnd runCheck();

}  // namespace zeph::convert
