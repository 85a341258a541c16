#include "convert/conversion_run.h"

#include "convert/file_connection.h"
#include "convert/record_mapping.h"
#include "convert/source_reader.h"
#include "convert/target_writer.h"
#include "diag/termination.h"
#include "formats/target_line.h"

namespace zeph::convert {
namespace {

// A kept source line becomes the next target line. It stands apart from the
// reading loop, which stays small, and has the mapping and the target layout
// compiled into it, so that the members that are the same on every line are
// laid out at compile time.
[[gnu::noinline]] void writeConvertedLine(TargetFile& target, const formats::SourceRecord& record) {
  formats::formatTargetLine(toTargetRecord(record), target.line);
  writeTargetLine(target);
}

}  // namespace

void runConversion() {
  diag::setFileCloser(&closeAllFiles);
  SourceFile& source = openSourceFile();
  TargetFile& target = openTargetFile();

  formats::SourceRecord record;
  while (readSourceLine(source, record)) {
    if (isDropped(record)) continue;
    writeConvertedLine(target, record);
  }
  diag::endNormally();
}

}  // namespace zeph::convert
