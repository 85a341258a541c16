// Nanoseconds per line for the two pure text steps of a conversion: reading
// one source line into a SourceRecord, and laying one TargetRecord out as the
// 68 bytes of a target line. One benchmark iteration handles one line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/file_connection.h"
#include "convert/record_mapping.h"
#include "formats/line_buffer.h"
#include "formats/source_line.h"
#include "formats/target_line.h"
#include "sample_lines.h"

namespace {

using zeph::formats::SourceRecord;
using zeph::formats::TargetLine;
using zeph::formats::TargetRecord;

// A power of two, so that cycling through the lines costs one mask; large
// enough that branch predictors cannot learn the sequence, small enough to
// stay in the first-level cache like the lines of a real block do.
constexpr std::size_t kLines = 1024;

// Three converted lines for every dropped one.
std::vector<std::string> lineMix() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kLines; ++i) {
    lines.push_back(i % 4 == 3 ? zeph::bench::droppedLine(i) : zeph::bench::convertedLine(i));
  }
  return lines;
}

SourceRecord readOrDie(std::string_view line) {
  SourceRecord record;
  if (!zeph::formats::readSourceFields(line, record)) {
    std::fprintf(stderr, "sample line not readable: '%.*s'\n", static_cast<int>(line.size()), line.data());
    std::abort();
  }
  return record;
}

// The target records of the converted lines of the mix, as the run builds them.
std::vector<TargetRecord> recordMix() {
  std::vector<TargetRecord> records;
  for (const std::string& line : lineMix()) {
    const SourceRecord source = readOrDie(line);
    if (!zeph::convert::isDropped(source)) records.push_back(zeph::convert::toTargetRecord(source));
  }
  while (records.size() < kLines) records.push_back(records[records.size() % 700]);
  records.resize(kLines);
  return records;
}

void readSourceLineMix(benchmark::State& state) {
  const std::vector<std::string> owned = lineMix();
  std::vector<std::string_view> lines(owned.begin(), owned.end());
  SourceRecord record;
  std::size_t at = 0;
  for (auto _ : state) {
    bool read = zeph::formats::readSourceFields(lines[at++ & (kLines - 1)], record);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readSourceLineMix);

void readSourceLineTypical(benchmark::State& state) {
  const std::string line = zeph::bench::typicalLine();
  std::string_view view = line;
  SourceRecord record;
  for (auto _ : state) {
    benchmark::DoNotOptimize(view);
    bool read = zeph::formats::readSourceFields(view, record);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readSourceLineTypical);

void formatTargetLineMix(benchmark::State& state) {
  const std::vector<TargetRecord> records = recordMix();
  TargetLine line;
  std::size_t at = 0;
  for (auto _ : state) {
    zeph::formats::formatTargetLine(records[at++ & (kLines - 1)], line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatTargetLineMix);

void formatTargetLineTypical(benchmark::State& state) {
  TargetRecord record = zeph::convert::toTargetRecord(readOrDie(zeph::bench::typicalLine()));
  TargetLine line;
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    zeph::formats::formatTargetLine(record, line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatTargetLineTypical);

// Everything the converter does to a line between the read and the write:
// cut it from a block, read it, apply the drop rules, build and lay out the
// target line. When the block runs dry the same bytes are copied in again,
// as a read of the next block would.
void wholeLineInMemory(benchmark::State& state) {
  std::string block;
  for (std::size_t i = 0;; ++i) {
    std::string line = i % 4 == 3 ? zeph::bench::droppedLine(i) : zeph::bench::convertedLine(i);
    line += i % 5 == 0 ? "\r\n" : "\n";
    if (block.size() + line.size() > zeph::formats::LineBuffer::kCapacity) break;
    block += line;
  }
  zeph::formats::LineBuffer buffer(zeph::convert::kKeptLineBytes, zeph::formats::LineBuffer::kCapacity,
                                   zeph::convert::kSystemMemory);
  SourceRecord source;
  TargetLine line;
  std::size_t converted = 0;
  for (auto _ : state) {
    std::optional<std::string_view> next = buffer.takeLine();
    if (!next) {
      buffer.takeRest();
      if (buffer.makeRoom() != zeph::formats::LineBuffer::Room::Ready) std::abort();
      std::memcpy(buffer.freeSpace().data(), block.data(), block.size());
      buffer.commit(block.size());
      next = buffer.takeLine();
    }
    if (next->ends_with('\r')) next->remove_suffix(1);
    if (!zeph::formats::readSourceFields(*next, source)) std::abort();
    if (zeph::convert::isDropped(source)) continue;
    zeph::formats::formatTargetLine(zeph::convert::toTargetRecord(source), line);
    benchmark::DoNotOptimize(line);
    ++converted;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["converted"] =
      benchmark::Counter(static_cast<double>(converted) / static_cast<double>(state.iterations()));
}
BENCHMARK(wholeLineInMemory);

}  // namespace

BENCHMARK_MAIN();
