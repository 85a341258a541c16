// A fixed amount of one step's work, for profilers that count instructions
// (valgrind --tool=callgrind): the counts do not move with the machine's load
// the way times do, so they compare two versions of a step reliably.
//   line_profile read|format|whole [LINES]
// read: LINES source lines of the mix read into SourceRecords; format: LINES
// TargetRecords laid out as target lines; whole: LINES lines read, dropped or
// mapped and laid out. Divide a function's inclusive count by LINES.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/record_mapping.h"
#include "formats/source_line.h"
#include "formats/target_line.h"
#include "sample_lines.h"

namespace {

constexpr std::size_t kDistinct = 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s read|format|whole [LINES]\n", argv[0]);
    return 2;
  }
  const std::string_view step = argv[1];
  const std::size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;

  std::vector<std::string> source;
  for (std::size_t i = 0; i < kDistinct; ++i) {
    source.push_back(i % 4 == 3 ? zeph::bench::droppedLine(i) : zeph::bench::convertedLine(i));
  }
  std::vector<zeph::formats::TargetRecord> targets;
  for (const std::string& line : source) {
    zeph::formats::SourceRecord record;
    if (!zeph::formats::readSourceFields(line, record)) return 1;
    if (!zeph::convert::isDropped(record)) targets.push_back(zeph::convert::toTargetRecord(record));
  }

  zeph::formats::SourceRecord record;
  zeph::formats::TargetLine line{};
  unsigned checksum = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    if (step == "read") {
      checksum += zeph::formats::readSourceFields(source[i % kDistinct], record);
      checksum += static_cast<unsigned>(record.firstJ);
    } else if (step == "format") {
      zeph::formats::formatTargetLine(targets[i % targets.size()], line);
      checksum += static_cast<unsigned char>(line[5]);
    } else if (step == "whole") {
      if (!zeph::formats::readSourceFields(source[i % kDistinct], record)) return 1;
      if (zeph::convert::isDropped(record)) continue;
      zeph::formats::formatTargetLine(zeph::convert::toTargetRecord(record), line);
      checksum += static_cast<unsigned char>(line[5]);
    } else {
      std::fprintf(stderr, "unknown step %s\n", argv[1]);
      return 2;
    }
  }
  std::printf("%u\n", checksum);
  return 0;
}
