// The whole-line reading against the field readers, on any line: wherever
// the whole-line reading takes a line, the field readers must read it too
// (no refusal, so no located field), give every member the same value, and
// the drop rules must keep or drop it alike, and a whole number told from
// the frequency's text (the marker among them) must be the value's. A line
// the whole-line reading leaves goes to the field readers themselves. The byte classes found
// sixteen at a time must be those found byte by byte.
//
// Input: one byte choosing the kind of line. Even: the example's first line,
// its length set by the next byte (60 to 91 bytes, blanks added), then
// changed at the places and to the bytes the following pairs give, so that
// most lines stay close to the everyday shape. Odd: the rest of the input
// is the line.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "convert/record_mapping.h"
#include "formats/everyday_line.h"
#include "formats/records.h"
#include "formats/source_line.h"
#include "fuzz_check.h"
#include "support/same_record.h"

namespace zeph::fuzz {
namespace {

using formats::SourceRecord;

constexpr std::string_view kExampleLine = "   1   3  1  2  2  0  2   0    A  0.020  blend   JM08   12.3456789";
constexpr std::size_t kShortest = 60;
constexpr std::size_t kLengths = 32;

std::string lineOf(Bytes& input) {
  if (input.byte() % 2 != 0) return std::string(input.rest());
  std::string line(kExampleLine);
  line.resize(kShortest + input.byte() % kLengths, ' ');
  const std::string_view changes = input.rest();
  for (std::size_t i = 0; i + 1 < changes.size(); i += 2) {
    line[static_cast<unsigned char>(changes[i]) % line.size()] = changes[i + 1];
  }
  return line;
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void checkLine(std::string_view given) {
  // Exactly the line's bytes on the heap: a read past its end is caught.
  const std::unique_ptr<char[]> exact(new char[given.size() + 1]);
  std::memcpy(exact.get(), given.data(), given.size());
  const std::string_view line(exact.get(), given.size());

  if (line.size() >= formats::kSourceColumns) {
    require(formats::everyday_line::classify(line.data()) == formats::everyday_line::classifyEachByte(line.data()),
            "the byte classes found sixteen at a time are those found byte by byte", line);
  }
  const auto everyday = formats::EverydayLine::of(line);
  require(static_cast<bool>(formats::EverydayLine::tryToRead(line)) == everyday.has_value(),
          "the loop's reading takes the lines the optional one takes", line);
  if (!everyday) return;

  SourceRecord expected;
  require(formats::readSourceFields(line, expected), "a line read whole is read by the field readers", line);
  require(!formats::locateUnreadableField(line).has_value(), "a line read whole has no unreadable field", line);
  require(everyday->value<&SourceRecord::symmetry>() == expected.symmetry, "the same label", line);
  require(sameBits(everyday->value<&SourceRecord::frequency>(), expected.frequency), "the same frequency", line);
  require(everyday->value<&SourceRecord::firstJ>() == expected.firstJ &&
              everyday->value<&SourceRecord::firstKa>() == expected.firstKa &&
              everyday->value<&SourceRecord::firstKc>() == expected.firstKc &&
              everyday->value<&SourceRecord::secondJ>() == expected.secondJ &&
              everyday->value<&SourceRecord::secondKa>() == expected.secondKa &&
              everyday->value<&SourceRecord::secondKc>() == expected.secondKc &&
              everyday->value<&SourceRecord::spareDigit>() == expected.spareDigit,
          "the same integers", line);

  // A whole number told from the text, as the value gives it: the marker
  // the drop rules look for, and others of one significant digit.
  const double frequency = expected.frequency;
  require(everyday->valueIs<&SourceRecord::frequency, -900>() == (frequency == -900.0), "the marker as the value", line);
  require(everyday->valueIs<&SourceRecord::frequency, 900>() == (frequency == 900.0), "900 as the value", line);
  require(everyday->valueIs<&SourceRecord::frequency, 1>() == (frequency == 1.0), "1 as the value", line);
  require(everyday->valueIs<&SourceRecord::frequency, -5>() == (frequency == -5.0), "-5 as the value", line);
  require(everyday->valueIs<&SourceRecord::frequency, 30000>() == (frequency == 30000.0), "30000 as the value", line);

  SourceRecord record;
  const bool kept = convert::keepEverydayLine(*everyday, record);
  require(kept == !convert::isDropped(expected), "the same decision", line);
  if (kept) require(testing::sameRecord(record, expected), "a kept line's whole record the same", line);
}

}  // namespace
}  // namespace zeph::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zeph::fuzz::Bytes input(data, size);
  zeph::fuzz::checkLine(zeph::fuzz::lineOf(input));
  return 0;
}
