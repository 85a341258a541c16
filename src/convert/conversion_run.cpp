#include "convert/conversion_run.h"

#include "convert/file_connection.h"
#include "convert/record_mapping.h"
#include "convert/source_reader.h"
#include "convert/target_writer.h"
#include "diag/termination.h"

namespace zeph::convert {

void runConversion() {
  diag::setFileCloser(&closeAllFiles);
  SourceFile& source = openSourceFile();
  TargetFile& target = openTargetFile();

  formats::SourceRecord record;
  while (readSourceLine(source, record)) {
    if (isDropped(record)) continue;
    writeTargetLine(target, toTargetRecord(record));
  }
  diag::endNormally();
}

}  // namespace zeph::convert
