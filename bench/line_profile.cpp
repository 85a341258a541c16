// A fixed amount of one step's work, for profilers that count instructions
// (valgrind --tool=callgrind): the counts do not move with the machine's load
// the way times do, so they compare two versions of a step reliably.
//   line_profile STEP [LINES]
// read: LINES source lines of the mix read into SourceRecords; format: LINES
// TargetRecords of the mix laid out as target lines; read-typical and
// format-typical: the same for the worked line alone; whole: LINES lines of
// the mix read, dropped or mapped and laid out. The count of a run with
// LINES = 0 is the setup; what a run adds to it, divided by LINES, is the
// cost of one line.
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

// The steps as the converter takes them: laying out a record it is given
// (any member may hold any value), and mapping a source record and laying it
// out, as a kept line is.
[[gnu::noinline]] void layOut(const zeph::formats::TargetRecord& target, zeph::formats::TargetLine& line) {
  zeph::formats::formatTargetLine(target, line);
}

[[gnu::noinline]] void mapAndLayOut(const zeph::formats::SourceRecord& source, zeph::formats::TargetLine& line) {
  zeph::formats::formatTargetLine(zeph::convert::toTargetRecord(source), line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s read|format|read-typical|format-typical|whole [LINES]\n", argv[0]);
    return 2;
  }
  const std::string_view step = argv[1];
  const std::size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;

  std::vector<std::string> source;
  for (std::size_t i = 0; i < kDistinct; ++i) {
    source.push_back(i % 4 == 3 ? zeph::bench::droppedLine(i) : zeph::bench::convertedLine(i));
  }
  const std::string typical = zeph::bench::typicalLine();
  std::vector<zeph::formats::TargetRecord> targets;
  for (const std::string& line : source) {
    zeph::formats::SourceRecord record;
    if (!zeph::formats::readSourceFields(line, record)) return 1;
    if (!zeph::convert::isDropped(record)) targets.push_back(zeph::convert::toTargetRecord(record));
  }

  zeph::formats::SourceRecord record;
  if (!zeph::formats::readSourceFields(typical, record)) return 1;
  const zeph::formats::TargetRecord typicalTarget = zeph::convert::toTargetRecord(record);
  zeph::formats::TargetLine line{};
  enum class Step { Read, Format, ReadTypical, FormatTypical, Whole };
  Step chosen;
  if (step == "read") {
    chosen = Step::Read;
  } else if (step == "format") {
    chosen = Step::Format;
  } else if (step == "read-typical") {
    chosen = Step::ReadTypical;
  } else if (step == "format-typical") {
    chosen = Step::FormatTypical;
  } else if (step == "whole") {
    chosen = Step::Whole;
  } else {
    std::fprintf(stderr, "unknown step %s\n", argv[1]);
    return 2;
  }

  unsigned checksum = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    switch (chosen) {
      case Step::Read:
        checksum += zeph::formats::readSourceFields(source[i % kDistinct], record);
        checksum += static_cast<unsigned>(record.firstJ);
        break;
      case Step::Format:
        layOut(targets[i % targets.size()], line);
        checksum += static_cast<unsigned char>(line[5]);
        break;
      case Step::ReadTypical:
        checksum += zeph::formats::readSourceFields(typical, record);
        checksum += static_cast<unsigned>(record.firstJ);
        break;
      case Step::FormatTypical:
        layOut(typicalTarget, line);
        checksum += static_cast<unsigned char>(line[5]);
        break;
      case Step::Whole:
        if (!zeph::formats::readSourceFields(source[i % kDistinct], record)) return 1;
        if (zeph::convert::isDropped(record)) break;
        mapAndLayOut(record, line);
        checksum += static_cast<unsigned char>(line[5]);
        break;
    }
  }
  std::printf("%u\n", checksum);
  return 0;
}
