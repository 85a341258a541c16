/*
 * Moves one record at a time from source to target until a read returns anything but Kept.
 */
#include "convert/conversion_run.h"

#include "convert/file_connection.h"
#include "convert/record_mapping.h"
#include "convert/source_reader.h"
#include "convert/target_writer.h"
#include "diag/ending.h"
#include "formats/target_line.h"

namespace zeph::convert {

void writeConvertedLine(TargetFile& target, const formats::SourceRecord& record) {
  formats::formatTargetLine(toTargetRecord(record), target.line);
  writeTargetLine(target);
}

void runConversion() {
  // The source goes first: openTargetFile asserts that it is already open.
  SourceFile& source = openSourceFile();
  TargetFile& target = openTargetFile();

  formats::SourceRecord record;
  while (readSourceLine(source, record) == LineRead::Kept) writeConvertedLine(target, record);
  // No close is needed here, since connecting handed both files to the ending.
  diag::endNormally();
}

}  // namespace zeph::convert
