// The source reader over arbitrary bytes. The bytes are cut into lines by the
// reader's own line buffer, fed in blocks of varying size as reads of a file
// would deliver them, with the reader's line-end rules applied. Every line
// must give a whole SourceRecord or a conversion error, never a crash or a
// read outside the line, and each outcome must be the one a plain,
// separately written reading of the same line gives. The same file with
// every line ending in CR LF must read the same.
//
// Input: one byte choosing the block sizes and the buffer's size, one byte
// that now and then stretches a line past the converter's buffer (so that
// only its first bytes are kept), then the file's bytes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/file_connection.h"
#include "formats/line_buffer.h"
#include "formats/records.h"
#include "formats/source_line.h"
#include "fuzz_check.h"
#include "support/exact_reference.h"
#include "support/same_record.h"

namespace zeph::fuzz {
namespace {

constexpr char kControlZ = 26;

// The C library's allocator, whose blocks AddressSanitizer fences in: a
// read past the block is caught.
constexpr formats::BufferMemory kLibraryMemory = {
    [](std::size_t bytes) { return std::malloc(bytes); },
    [](void* block, std::size_t) { std::free(block); },
};

struct Outcome {
  bool accepted = false;
  formats::SourceRecord record;
};

bool sameOutcome(const Outcome& a, const Outcome& b) {
  if (a.accepted != b.accepted) return false;
  if (!a.accepted) return true;  // a rejected line delivers nothing
  return testing::sameRecord(a.record, b.record);
}

// --- The reader under test -------------------------------------------------

// Reads one line through the real field rules, from a copy of exactly the
// line's bytes, so that any read past the line's end is caught.
Outcome readThroughLayout(std::string_view line) {
  const std::unique_ptr<char[]> exact(new char[line.size()]);
  if (!line.empty()) std::memcpy(exact.get(), line.data(), line.size());
  Outcome outcome;
  outcome.accepted = formats::readSourceFields({exact.get(), line.size()}, outcome.record);
  if (outcome.accepted) {
    // A whole record: every integer within what its columns can hold.
    const formats::SourceRecord& r = outcome.record;
    for (const std::int32_t twoColumns : {r.firstJ, r.firstKa, r.firstKc, r.secondJ, r.secondKa, r.secondKc}) {
      require(twoColumns >= -9 && twoColumns <= 99, "a two-column integer lies in -9..99", line);
    }
    require(r.spareDigit >= 0 && r.spareDigit <= 9, "a one-column integer lies in 0..9", line);
  }
  // The field a refused line is reported by: non-empty, within the layout's
  // 66 columns, and its text the line's bytes at those columns (blanks past
  // the line's end). An accepted line has none.
  const std::optional<formats::UnreadableField> field = formats::locateUnreadableField({exact.get(), line.size()});
  require(field.has_value() != outcome.accepted, "a line is refused exactly when a field is located", line);
  if (field) {
    require(field->length > 0 && field->firstColumn >= 1 && field->lastColumn() <= 66,
            "the located field lies within the layout's columns", line);
    for (std::size_t i = 0; i < field->length; ++i) {
      const std::size_t column = field->firstColumn + i;
      const char expected = column <= line.size() ? line[column - 1] : ' ';
      require(field->bytes[i] == expected, "the located text is the line's bytes at its columns", line);
    }
  }
  return outcome;
}

// Block sizes for the reads: up to a power of two chosen by the input, varied
// read by read; no more than a few thousand reads for a stretched file.
class Blocks {
 public:
  Blocks(std::uint8_t choice, std::size_t fileSize)
      : smallest_(1 + fileSize / 4096), largest_(std::size_t{1} << (choice % 18)), state_(choice | 1u) {}
  std::size_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return smallest_ + (state_ >> 8) % largest_;
  }

 private:
  std::size_t smallest_;
  std::size_t largest_;
  std::uint32_t state_;
};

// Cuts the file as the reader does: blocks into the line buffer, a line at
// each line feed, the bytes after the last one as a line of their own, one
// carriage return dropped from a line's end, a control-Z line ending it all.
std::vector<Outcome> readFile(std::string_view file, std::uint8_t blockChoice) {
  // Half the time a small buffer, so that lines fill it often and only their
  // kept bytes are read; else the converter's own.
  const std::size_t capacity =
      (blockChoice & 0x80) != 0 ? convert::kKeptLineBytes + 1 + blockChoice % 61 : formats::LineBuffer::kCapacity;
  formats::LineBuffer buffer(convert::kKeptLineBytes, capacity, kLibraryMemory);
  Blocks blocks(blockChoice, file.size());
  std::size_t fed = 0;
  bool endOfFile = false;
  std::vector<Outcome> outcomes;
  for (;;) {
    std::optional<std::string_view> line = buffer.takeLine();
    if (!line) {
      if (endOfFile) {
        const std::string_view rest = buffer.takeRest();
        if (rest.empty()) break;
        line = rest;
      } else {
        require(buffer.makeRoom() == formats::LineBuffer::Room::Ready, "the buffer makes room");
        const std::span<char> room = buffer.freeSpace();
        require(!room.empty(), "room is made behind the held bytes");
        const std::size_t count = std::min({blocks.next(), room.size(), file.size() - fed});
        std::memcpy(room.data(), file.data() + fed, count);
        buffer.commit(count);
        fed += count;
        endOfFile = count == 0;
        continue;
      }
    }
    require(line->size() < capacity || line->size() == convert::kKeptLineBytes,
            "a line is delivered whole or as its kept bytes", *line);
    if (line->ends_with('\r')) line->remove_suffix(1);
    if (*line == std::string_view(&kControlZ, 1)) break;
    outcomes.push_back(readThroughLayout(*line));
  }
  return outcomes;
}

// --- The plain reading -----------------------------------------------------

// An Integer field: blanks first, one sign, then digits and blanks.
std::optional<std::int32_t> plainInteger(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == ' ') continue;
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The line laid out by hand: blanks past its end, a comma cutting an
// Integer or Fixed field short and pulling everything after it left.
Outcome readPlainly(std::string_view line) {
  // Nothing past column 66 is ever looked at: commas only pull fields left.
  std::string padded(line.substr(0, 66));
  padded.resize(66, ' ');
  std::size_t column = 0;
  const auto skip = [&](std::size_t n) { column += n; };
  const auto numericText = [&](std::size_t width) {
    std::string_view text = std::string_view(padded).substr(column, width);
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
      column += width;
    } else {
      text = text.substr(0, comma);
      column += comma + 1;
    }
    return text;
  };

  Outcome outcome;
  formats::SourceRecord& r = outcome.record;
  skip(6);
  std::int32_t* const integers[] = {&r.firstJ, &r.firstKa, &r.firstKc, &r.secondJ, &r.secondKa, &r.secondKc};
  for (std::int32_t* field : integers) {
    const std::optional<std::int32_t> value = plainInteger(numericText(2));
    if (!value) return outcome;
    *field = *value;
    skip(1);
  }
  skip(2);  // with the one above, the three columns before the spare digit
  const std::optional<std::int32_t> spare = plainInteger(numericText(1));
  if (!spare) return outcome;
  r.spareDigit = *spare;
  skip(4);
  r.symmetry = padded[column];
  skip(1 + 24);
  const reference::FixedReading frequency = reference::readFixedReference(numericText(10), 7);
  if (!frequency.accepted) return outcome;
  r.frequency = frequency.value;
  outcome.accepted = true;
  return outcome;
}

// The lines of a file as a plain split at line feeds gives them, without
// their line feeds; the bytes after the last one form a line when there are any.
std::vector<std::string_view> rawLines(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t feed = file.find('\n');
    lines.push_back(file.substr(0, feed));
    file.remove_prefix(feed == std::string_view::npos ? file.size() : feed + 1);
  }
  return lines;
}

void expectOutcomes(const std::vector<Outcome>& read, const std::vector<Outcome>& expected, const char* rule,
                    std::string_view file) {
  require(read.size() == expected.size(), rule, file);
  for (std::size_t i = 0; i < read.size(); ++i) require(sameOutcome(read[i], expected[i]), rule, file);
}

}  // namespace
}  // namespace zeph::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph::fuzz;
  Bytes bytes(data, size);
  const std::uint8_t blockChoice = bytes.byte();
  const std::uint8_t stretch = bytes.byte();
  std::string file(bytes.rest());

  // Now and then a long run of one byte in the middle of a line, so that
  // the line fills the buffer and is read from its kept bytes.
  if (stretch >= 252 && !file.empty()) {
    const std::size_t length = (stretch - 251u) * 40u * 1024u;
    const std::size_t at = file.size() / 2;
    file.insert(at, length, file[at] == '\n' ? ' ' : file[at]);
  }

  // The same lines, each ending in CR LF, the last one included.
  const std::vector<std::string_view> lines = rawLines(file);
  std::string crlfFile;
  for (const std::string_view line : lines) crlfFile.append(line).append("\r\n");

  std::vector<Outcome> expectedLf, expectedCrlf;
  bool lfEnded = false, crlfEnded = false;
  for (const std::string_view raw : lines) {
    const std::string_view content = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
    lfEnded = lfEnded || content == "\x1a";
    crlfEnded = crlfEnded || raw == "\x1a";
    if (!lfEnded) expectedLf.push_back(readPlainly(content));
    if (!crlfEnded) expectedCrlf.push_back(readPlainly(raw));
    // A line without a carriage return of its own reads the same either way.
    if (!lfEnded && !crlfEnded && content.size() == raw.size()) {
      require(sameOutcome(expectedLf.back(), expectedCrlf.back()), "LF and CR LF agree (plain reading)", raw);
    }
  }

  const std::vector<Outcome> lfRead = readFile(file, blockChoice);
  expectOutcomes(lfRead, expectedLf, "each line reads as the plain reading of it", file);
  const std::vector<Outcome> crlfRead = readFile(crlfFile, static_cast<std::uint8_t>(blockChoice * 7 + 3));
  expectOutcomes(crlfRead, expectedCrlf, "each CR LF line reads as the plain reading of it", crlfFile);
  for (std::size_t i = 0; i < std::min(lfRead.size(), crlfRead.size()); ++i) {
    if (!lines[i].ends_with('\r')) {
      require(sameOutcome(lfRead[i], crlfRead[i]), "a line and the same line with CR LF read the same", lines[i]);
    }
  }
  return 0;
}
