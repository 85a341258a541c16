#include "convert/check.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>

#include "convert/file_connection.h"
#include "convert/open_refusal.h"
#include "convert/record_mapping.h"
#include "convert/source_reader.h"
#include "diag/ending.h"
#include "formats/field_readers.h"
#include "formats/source_line.h"
#include "formats/target_line.h"
#include "platform/file_probe.h"
#include "platform/standard_output.h"

namespace zeph::convert {
namespace {

using formats::SourceRecord;
using formats::TargetRecord;

// The place where a console event that came during the check ends it:
// after each block read of the source, after each write of the report and
// before the check's own end. The check holds no file it must release.
void endIfConsoleEventCame() { diag::endHereIfAnEventCame(); }

// The source fields by their index in the source layout, in the user's words.
constexpr std::array<std::string_view, 9> kSourceFieldNames = {
    "the first state's J",  "the first state's Ka",  "the first state's Kc",
    "the second state's J", "the second state's Ka", "the second state's Kc",
    "the spare digit",      "the symmetry label",    "the frequency"};
static_assert(kSourceFieldNames.size() == std::tuple_size_v<decltype(formats::kSourceFields)>);

constexpr std::size_t kFirstJ = 0;
constexpr std::size_t kFirstKc = 2;
constexpr std::size_t kSecondJ = 3;
constexpr std::size_t kSecondKc = 5;
constexpr std::size_t kLabel = 7;
constexpr std::size_t kFrequency = 8;
static_assert(std::get<kLabel>(formats::kSourceFields).member == &SourceRecord::symmetry);
static_assert(std::get<kFrequency>(formats::kSourceFields).member == &SourceRecord::frequency);
static_assert(std::get<kFirstJ>(formats::kSourceFields).member == &SourceRecord::firstJ);
static_assert(std::get<kSecondJ>(formats::kSourceFields).member == &SourceRecord::secondJ);
static_assert(std::get<kFirstKc>(formats::kSourceFields).member == &SourceRecord::firstKc);
static_assert(std::get<kSecondKc>(formats::kSourceFields).member == &SourceRecord::secondKc);

// What each kind of source field asks for.
std::string_view askedFor(formats::FieldSpec::Kind kind) {
  return kind == formats::FieldSpec::Kind::Integer
             ? "a whole number: blanks, one sign and digits"
             : "a number: digits with one point or none, a sign, an exponent, Infinity or NaN; blanks anywhere";
}

constexpr std::size_t kSourceFieldCount = std::tuple_size_v<decltype(formats::kSourceFields)>;
constexpr std::array<formats::FieldSpec::Kind, kSourceFieldCount> kSourceFieldKinds = [] {
  std::array<formats::FieldSpec::Kind, kSourceFieldCount> kinds{};
  formats::everyField<decltype(formats::kSourceFields)>([&](auto index) {
    kinds[decltype(index)::value] = std::get<decltype(index)::value>(formats::kSourceFields).format.kind;
    return true;
  });
  return kinds;
}();

// Where each target field stands.
struct TargetColumns {
  std::size_t start = 0;  // zero-based
  std::size_t width = 0;
};
constexpr std::size_t kTargetFieldCount = std::tuple_size_v<decltype(formats::kTargetFields)>;
constexpr std::array<TargetColumns, kTargetFieldCount> kTargetColumns = [] {
  std::array<TargetColumns, kTargetFieldCount> columns{};
  formats::everyField<decltype(formats::kTargetFields)>([&](auto index) {
    constexpr auto& bound = std::get<decltype(index)::value>(formats::kTargetFields);
    columns[decltype(index)::value] = {bound.start(), bound.format.width};
    return true;
  });
  return columns;
}();

template <auto kMember>
constexpr std::size_t targetIndexOf() {
  std::size_t found = kTargetFieldCount;
  formats::everyField<decltype(formats::kTargetFields)>([&](auto index) {
    constexpr auto& bound = std::get<decltype(index)::value>(formats::kTargetFields);
    if constexpr (std::is_same_v<decltype(bound.member), decltype(kMember)>) {
      if (bound.member == kMember) found = decltype(index)::value;
    }
    return true;
  });
  return found;
}

// The target fields whose value comes from the source line, and so can be
// too wide for their columns, with the source field each comes from.
struct MappedField {
  std::size_t target;
  std::string_view name;
  std::size_t source;
  // How the target value follows from the source field's, when it is not
  // that value itself.
  std::string_view fromSource = "";
};
constexpr std::array<MappedField, 7> kMappedFields = {{
    {targetIndexOf<&TargetRecord::scaledFrequency>(), "the frequency", kFrequency, " times 1000"},
    {targetIndexOf<&TargetRecord::firstJ>(), "the first state's J", kFirstJ},
    {targetIndexOf<&TargetRecord::firstKa>(), "the first state's Ka", kFirstJ + 1},
    {targetIndexOf<&TargetRecord::firstJPlusOne>(), "the first state's J", kFirstJ, " + 1"},
    {targetIndexOf<&TargetRecord::secondJ>(), "the second state's J", kSecondJ},
    {targetIndexOf<&TargetRecord::secondKa>(), "the second state's Ka", kSecondJ + 1},
    {targetIndexOf<&TargetRecord::secondJPlusOne>(), "the second state's J", kSecondJ, " + 1"},
}};
constexpr std::size_t kFirstSign = targetIndexOf<&TargetRecord::firstSign>();
constexpr std::size_t kSecondSign = targetIndexOf<&TargetRecord::secondSign>();

// The report, written to standard output in large blocks.
class Report {
 public:
  void add(std::string_view text) {
    std::memcpy(bytes_.data() + length_, text.data(), text.size());
    length_ += text.size();
  }
  void add(std::int64_t number) {
    const auto result = std::to_chars(bytes_.data() + length_, bytes_.data() + bytes_.size(), number);
    length_ = static_cast<std::size_t>(result.ptr - bytes_.data());
  }
  // Bytes of the source, each outside 0x20-0x7E shown as \xHH.
  void addShown(std::string_view text) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    // Kept in a register: a store through a char may change any object,
    // the length among them.
    char* out = bytes_.data() + length_;
    for (const char byte : text) {
      if (byte >= 0x20 && byte <= 0x7E) {
        *out++ = byte;
        continue;
      }
      const auto value = static_cast<unsigned char>(byte);
      *out++ = '\\';
      *out++ = 'x';
      *out++ = kHexDigits[value >> 4];
      *out++ = kHexDigits[value & 0xF];
    }
    length_ = static_cast<std::size_t>(out - bytes_.data());
  }
  // Ends the line; the block goes out when too little room is left for
  // another finding.
  void endLine() {
    bytes_[length_++] = '\n';
    if (bytes_.size() - length_ < kLongestLine) writeOut();
  }
  // Writes what is held; false once standard output has refused it.
  bool writeOut() {
    if (error_ == 0 && length_ > 0) error_ = platform::writeStandardOutput({bytes_.data(), length_});
    length_ = 0;
    endIfConsoleEventCame();
    return error_ == 0;
  }
  bool refused() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  // Room enough for any one line of the report: a source field's bytes are
  // at most 19, each shown in at most four.
  static constexpr std::size_t kLongestLine = 1024;
  std::array<char, 64 * 1024> bytes_{};
  std::size_t length_ = 0;
  int error_ = 0;
};

Report report;

enum class Severity { Error, Warning, Note };

// A field's first column (counted from 1) and its text as read.
struct FieldAt {
  std::size_t firstColumn;
  std::string_view text;
  std::size_t lastColumn() const { return firstColumn + text.size() - 1; }
};

// What follows a finding's line number: its columns and its severity, such
// as ".57-66: note: ". Laid out by one rule, at compile time where the
// columns are known then.
struct FindingPlace {
  std::array<char, 48> text{};
  std::size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};

constexpr FindingPlace findingPlace(std::size_t firstColumn, std::size_t lastColumn, Severity severity) {
  FindingPlace place;
  const auto put = [&](std::string_view part) {
    for (const char byte : part) place.text[place.length++] = byte;
  };
  const auto number = [&](std::size_t value) {
    char digits[20];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) place.text[place.length++] = digits[--count];
  };
  // A finding of the whole line has no columns.
  if (firstColumn != 0) {
    put(".");
    number(firstColumn);
    if (lastColumn != firstColumn) {
      put("-");
      number(lastColumn);
    }
  }
  put(severity == Severity::Error ? ": error: " : severity == Severity::Warning ? ": warning: " : ": note: ");
  return place;
}

// What the run's open of a file would come to.
enum class FileState {
  Created,     // missing: the run creates it empty
  Present,     // a regular file the run reads and writes
  ReadOnly,    // a regular file the run can only read
  NotRegular,  // a FIFO or a device
  Refused,     // the open stops the run
};

struct OpenLook {
  FileState state = FileState::Refused;
  int status = 0;  // for a refused open, the status it ends the run with
};

int statusFor(platform::OpenRefusal refusal) {
  return diag::messageNumberOf(diagnosticForRefusal(refusal).failure.code);
}

// How the run's open of a file would go, as far as looking can tell.
OpenLook lookAtOpen(const char* name, const platform::FileLook& look) {
  using platform::FileKind;
  using platform::OpenRefusal;
  switch (look.kind) {
    case FileKind::Missing:
      if (!platform::folderTakesNewFile(name)) return {FileState::Refused, statusFor(OpenRefusal::AccessDenied)};
      return {FileState::Created, 0};
    case FileKind::Unreadable:
    case FileKind::Directory:
      return {FileState::Refused, statusFor(look.refusal)};
    case FileKind::Other:
      if (!look.mayRead) return {FileState::Refused, statusFor(OpenRefusal::AccessDenied)};
      return {FileState::NotRegular, 0};
    case FileKind::Regular:
      break;
  }
  if (!look.mayRead) return {FileState::Refused, statusFor(OpenRefusal::AccessDenied)};
  const FileState state = look.mayWrite ? FileState::Present : FileState::ReadOnly;
  const platform::OpenOutcome outcome = platform::openToLookAt(name);
  if (outcome.refusal != OpenRefusal::None) return {FileState::Refused, statusFor(outcome.refusal)};
  const bool held = platform::heldByAnother(
      outcome.file, state == FileState::Present ? platform::LockWanted::Write : platform::LockWanted::Read);
  platform::closeFile(outcome.file);
  // A conflicting holder refuses the open as "any other reason".
  if (held) return {FileState::Refused, statusFor(OpenRefusal::Other)};
  return {state, 0};
}

constexpr std::string_view kSourceName = kSourceFileName;

class Check {
 public:
  // The frequency that -900 without a point reads as, by the field's own rule.
  Check() {
    formats::readFixed("-900", std::get<kFrequency>(formats::kSourceFields).format.decimals, markerWithoutPoint_);
  }

  CheckEnd run();

 private:
  void readLines(SourceFile& source);
  void lookAtLine(std::string_view line);
  void keptLine(std::string_view line, const SourceRecord& record);
  // The dropped line's deciding field, where the reading found it.
  void droppedByLabel(std::string_view line, FieldAt field, const FindingPlace& place);
  enum class Frequency { Mark, NotANumber };
  void droppedByFrequency(Frequency why, FieldAt field, const FindingPlace& place);
  void unreadableLine(std::string_view line);
  void endOfFileLine(SourceFile& source);
  void summary(bool linesRead);

  void startFinding(const FindingPlace& place);
  void startFinding(std::size_t firstColumn, std::size_t lastColumn, Severity severity) {
    startFinding(findingPlace(firstColumn, lastColumn, severity));
  }
  void startFinding(const formats::LocatedField& field, Severity severity) {
    startFinding(field.firstColumn, field.lastColumn(), severity);
  }
  void addQuoted(std::string_view bytes) {
    report.add("'");
    report.addShown(bytes);
    report.add("'");
  }
  // In the run's own order: the source's open, the target's, the lines.
  int runStatus() const {
    return source_.status != 0 ? source_.status : target_.status != 0 ? target_.status : lineStatus_;
  }
  // The first line that decides how the run ends decides it.
  void lineDecides(int status) {
    if (lineStatus_ == 0) lineStatus_ = status;
  }

  OpenLook source_;
  OpenLook target_;
  std::optional<std::uint64_t> sizeLimit_;
  double markerWithoutPoint_ = 0;
  int lineStatus_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t warned_ = 0;
  std::uint64_t byMarker_ = 0;
  std::uint64_t notANumber_ = 0;
  std::uint64_t byLabel_ = 0;
  std::uint64_t stopping_ = 0;
  std::uint64_t writtenBeforeStop_ = 0;  // kept lines before the first that stops the run
  bool endedByControlZ_ = false;
  std::uint64_t unread_ = 0;  // lines after the control-Z line
};

void Check::startFinding(const FindingPlace& place) {
  report.add(kSourceName);
  report.add(":");
  report.add(static_cast<std::int64_t>(lines_));
  report.add(place.view());
}

// Field I of a full line without a comma, which stands at its own columns.
template <std::size_t I>
FieldAt inPlace(std::string_view line) {
  constexpr auto& bound = std::get<I>(formats::kSourceFields);
  return {bound.start() + 1, {line.data() + bound.start(), bound.format.width}};
}

// The place of a note on field I of such a line, laid out once.
template <std::size_t I>
constexpr FindingPlace kInPlaceNote = [] {
  constexpr auto& bound = std::get<I>(formats::kSourceFields);
  return findingPlace(bound.start() + 1, bound.start() + bound.format.width, Severity::Note);
}();

// Whether every field of the line stands at its own columns: the line
// covers them all and no comma shifts them.
bool fieldsInPlace(std::string_view line) {
  return line.size() >= formats::kSourceColumns &&
         std::memchr(line.data(), ',', formats::kSourceColumns) == nullptr;
}

void Check::lookAtLine(std::string_view line) {
  ++lines_;
  SourceRecord record;
  if (!formats::readSourceFields(line, record)) return unreadableLine(line);
  // Every field of a line that reads is located.
  if (isDroppedByLabel(record.symmetry) && fieldsInPlace(line)) {
    return droppedByLabel(line, inPlace<kLabel>(line), kInPlaceNote<kLabel>);
  }
  if (isDroppedByLabel(record.symmetry)) {
    const formats::LocatedField label = formats::locateField(line, kLabel).value_or(formats::LocatedField{});
    return droppedByLabel(line, {label.firstColumn, label.text()},
                          findingPlace(label.firstColumn, label.lastColumn(), Severity::Note));
  }
  if (isDroppedByFrequency(record.frequency) && fieldsInPlace(line)) {
    return droppedByFrequency(std::isnan(record.frequency) ? Frequency::NotANumber : Frequency::Mark,
                              inPlace<kFrequency>(line), kInPlaceNote<kFrequency>);
  }
  if (isDroppedByFrequency(record.frequency)) {
    const formats::LocatedField frequency = formats::locateField(line, kFrequency).value_or(formats::LocatedField{});
    return droppedByFrequency(std::isnan(record.frequency) ? Frequency::NotANumber : Frequency::Mark,
                              {frequency.firstColumn, frequency.text()},
                              findingPlace(frequency.firstColumn, frequency.lastColumn(), Severity::Note));
  }
  keptLine(line, record);
}

void Check::unreadableLine(std::string_view line) {
  if (stopping_++ == 0) writtenBeforeStop_ = written_;
  lineDecides(diag::messageNumberOf(diag::codes::kInputConversion.code));
  const auto field = formats::locateUnreadableField(line);
  if (!field) return;  // every reading refuses the same line
  startFinding(*field, Severity::Error);
  report.add(kSourceFieldNames[field->index]);
  report.add(" ");
  addQuoted(field->text());
  report.add(" is not ");
  report.add(askedFor(kSourceFieldKinds[field->index]));
  report.add("; a run stops here with status 64");
  report.endLine();
}

void Check::droppedByLabel(std::string_view line, FieldAt field, const FindingPlace& place) {
  ++byLabel_;
  startFinding(place);
  report.add("line dropped: the symmetry label ");
  addQuoted(field.text);
  report.add(" in column ");
  report.add(static_cast<std::int64_t>(field.firstColumn));
  report.add(" is neither A nor E");
  // The label one column to either side: a line typed one column off.
  const std::size_t at = field.firstColumn - 1;
  for (const std::size_t beside : {at - 1, at + 1}) {
    if (beside < line.size() && (line[beside] == 'A' || line[beside] == 'E')) {
      report.add("; the line looks shifted by one column (");
      report.add({&line[beside], 1});
      report.add(" in column ");
      report.add(static_cast<std::int64_t>(beside + 1));
      report.add(")");
      break;
    }
  }
  report.endLine();
}

void Check::droppedByFrequency(Frequency why, FieldAt field, const FindingPlace& place) {
  const bool notANumber = why == Frequency::NotANumber;
  ++(notANumber ? notANumber_ : byMarker_);
  startFinding(place);
  report.add("line dropped: the frequency ");
  addQuoted(field.text);
  report.add(notANumber ? " is not a number" : " is -900, the mark of an unmeasured line");
  report.endLine();
}

void Check::keptLine(std::string_view line, const SourceRecord& record) {
  ++written_;
  // The run's first line written decides it, when the target refuses lines.
  if (target_.state == FileState::ReadOnly) {
    lineDecides(diag::messageNumberOf(diag::codes::kWriteToReadOnly.code));
  } else if (target_.state == FileState::NotRegular) {
    lineDecides(diag::messageNumberOf(diag::codes::kWriteError.code));
  } else if (sizeLimit_ && written_ * formats::kTargetLineBytes > *sizeLimit_) {
    lineDecides(diag::messageNumberOf(diag::codes::kWriteError.code));
  }

  // The line the run writes, laid out by the run's own rules, looked at
  // field by field.
  formats::TargetLine laidOut;
  formats::formatTargetLine(toTargetRecord(record), laidOut);
  bool warned = false;
  const auto sourceField = [&](std::size_t index) {
    // Every field of a kept line reads.
    return formats::locateField(line, index).value_or(formats::LocatedField{});
  };
  for (const MappedField& mappedField : kMappedFields) {
    const TargetColumns columns = kTargetColumns[mappedField.target];
    const std::string_view text(laidOut.data() + columns.start, columns.width);
    if (text.find_first_not_of('*') != std::string_view::npos) continue;
    const formats::LocatedField from = sourceField(mappedField.source);
    startFinding(from, Severity::Warning);
    // Told by the source field it comes from, as read.
    report.add(mappedField.name);
    report.add(" ");
    addQuoted(from.text());
    report.add(mappedField.fromSource);
    report.add(" does not fit target columns ");
    report.add(static_cast<std::int64_t>(columns.start + 1));
    report.add("-");
    report.add(static_cast<std::int64_t>(columns.start + columns.width));
    report.add(": they are written as ");
    addQuoted(text);
    report.endLine();
    warned = true;
  }
  struct State {
    std::string_view name;
    std::size_t sign;
    std::size_t firstField;
    std::int32_t j, ka, kc;
  };
  if (record.symmetry == 'A') {
    const State states[] = {{"first", kFirstSign, kFirstJ, record.firstJ, record.firstKa, record.firstKc},
                            {"second", kSecondSign, kSecondJ, record.secondJ, record.secondKa, record.secondKc}};
    for (const State& state : states) {
      const std::size_t signColumn = kTargetColumns[state.sign].start;
      if (laidOut[signColumn] != '\0') continue;
      const formats::LocatedField j = sourceField(state.firstField);
      const formats::LocatedField kc = sourceField(state.firstField + 2);
      startFinding(j.firstColumn, kc.lastColumn(), Severity::Warning);
      report.add("the ");
      report.add(state.name);
      report.add(" state's parity sign (target column ");
      report.add(static_cast<std::int64_t>(signColumn + 1));
      report.add(") is written as the zero byte: J ");
      report.add(std::int64_t{state.j});
      report.add(", Ka ");
      report.add(std::int64_t{state.ka});
      report.add(", Kc ");
      report.add(std::int64_t{state.kc});
      report.add(" has Kc neither J - Ka nor J - Ka + 1");
      report.endLine();
      warned = true;
    }
  }
  if (record.frequency == markerWithoutPoint_ || record.frequency == 0) {
    const formats::LocatedField frequency = sourceField(kFrequency);
    const std::string_view text = frequency.text();
    if (record.frequency != 0 && text.find('.') == std::string_view::npos) {
      startFinding(frequency, Severity::Warning);
      report.add("the frequency ");
      addQuoted(text);
      report.add(" has no decimal point and reads as -0.00009, which is converted: write -900.000 to drop the line");
      report.endLine();
      warned = true;
    } else if (record.frequency == 0 && text.find_first_not_of(' ') == std::string_view::npos) {
      startFinding(frequency, Severity::Warning);
      if (frequency.firstColumn > line.size()) {
        report.add("the line ends at column ");
        report.add(static_cast<std::int64_t>(line.size()));
        report.add(", before the frequency");
      } else {
        report.add("the frequency is blank");
      }
      report.add(", which reads as 0 and is converted");
      report.endLine();
      warned = true;
    }
  }
  if (warned) ++warned_;
}

// The next block of the source, read as a run reads it. A refused read
// ends the process as it ends a run; what the report holds goes out first,
// so that every finding before it is told.
std::optional<std::string_view> readOnUntilLine(SourceFile& source) {
  report.writeOut();
  const std::optional<std::string_view> line = readUntilLine(source);
  endIfConsoleEventCame();
  return line;
}

void Check::endOfFileLine(SourceFile& source) {
  endedByControlZ_ = true;
  // The rest of the file is cut into lines as a run would, and counted.
  for (;;) {
    std::optional<std::string_view> line = source.pending.takeLine();
    if (!line) line = readOnUntilLine(source);
    if (!line) break;
    ++unread_;
  }
  const std::uint64_t controlZLine = lines_ + 1;
  report.add(kSourceName);
  report.add(":");
  report.add(static_cast<std::int64_t>(controlZLine));
  report.add(": note: a line of control-Z alone ends the source here: a run never reads the ");
  report.add(static_cast<std::int64_t>(unread_));
  report.add(unread_ == 1 ? " line after it" : " lines after it");
  report.endLine();
}

void Check::readLines(SourceFile& source) {
  for (;;) {
    std::optional<std::string_view> line = source.pending.takeLine();
    if (!line) line = readOnUntilLine(source);
    if (!line) return;
    const std::string_view bytes = withoutCarriageReturn(*line);
    if (endsTheFile(bytes)) return endOfFileLine(source);
    lookAtLine(bytes);
    if (report.refused()) return;
  }
}

void Check::summary(bool linesRead) {
  const auto count = [](std::uint64_t number, std::string_view one, std::string_view many) {
    report.add(static_cast<std::int64_t>(number));
    report.add(number == 1 ? one : many);
  };
  report.add(kSourceName);
  report.add(": summary: ");
  if (source_.state == FileState::Created) {
    report.add("the source is missing: a run creates it empty; ");
  }
  if (source_.state == FileState::Refused) {
    report.add("the source cannot be opened: a run ends with ");
    report.add(std::int64_t{source_.status});
  } else if (!linesRead) {
    report.add("the source is not a regular file: its lines are not read, and a run may still end 64, 47 or 38");
  } else {
    count(lines_, " line read; ", " lines read; ");
    count(written_, " would be written", " would be written");
    if (stopping_ > 0) {
      report.add(" (");
      report.add(static_cast<std::int64_t>(writtenBeforeStop_));
      report.add(" before the first line that stops the run)");
    }
    report.add(", ");
    count(warned_, " of them with a warning; ", " of them with a warning; ");
    count(byMarker_ + notANumber_ + byLabel_, " dropped", " dropped");
    report.add(" (");
    count(byMarker_, " by the -900 mark, ", " by the -900 mark, ");
    count(notANumber_, " not a number, ", " not a number, ");
    count(byLabel_, " by the label); ", " by the label); ");
    count(stopping_, " would stop the run", " would stop the run");
    if (endedByControlZ_) {
      report.add("; ");
      count(unread_, " line after control-Z never read", " lines after control-Z never read");
    }
  }
  report.add("; the target out-MORVA-A-sept08.txt ");
  switch (target_.state) {
    case FileState::Created:
      report.add("is missing: a run creates it");
      break;
    case FileState::Present:
      report.add("is present: a run that writes no line leaves it as it is");
      break;
    case FileState::ReadOnly:
      report.add("is read-only: a run that writes a line ends with 47");
      break;
    case FileState::NotRegular:
      report.add("is not a regular file: a run that writes a line ends with 38");
      break;
    case FileState::Refused:
      report.add("cannot be opened: a run that comes to it ends with ");
      report.add(std::int64_t{target_.status});
      break;
  }
  report.add("; a run would end with status ");
  report.add(std::int64_t{runStatus()});
  report.add(
      " (only a run can meet a full disk or quota, 38, a refused read, 39, or close, 28, a lack of memory, 41, or "
      "of file handles, 30)");
  report.endLine();
}

CheckEnd Check::run() {
  SourceFile source;
  source.unit = kSourceUnit;
  source.name = platform::fullPathName(kSourceFileName, source.nameBuffer);
  std::array<char, platform::kLongestFullName + 1> targetName{};
  platform::fullPathName(kTargetFileName, targetName);

  const platform::FileLook sourceLook = platform::lookAtFile(source.nameBuffer.data());
  source_ = lookAtOpen(source.nameBuffer.data(), sourceLook);
  target_ = lookAtOpen(targetName.data(), platform::lookAtFile(targetName.data()));
  sizeLimit_ = platform::fileSizeLimit();

  // Only a regular source is read: the bytes of a FIFO or a device read
  // here would be lost to the run.
  const bool readable = sourceLook.kind == platform::FileKind::Regular && source_.state != FileState::Refused;
  if (readable) {
    const platform::OpenOutcome outcome = platform::openToLookAt(source.nameBuffer.data());
    if (outcome.refusal == platform::OpenRefusal::None) {
      source.file = outcome.file;
      readLines(source);
      platform::closeFile(source.file);
    }
  }
  if (!report.refused()) {
    summary(readable || source_.state == FileState::Created);
    report.writeOut();
  }
  endIfConsoleEventCame();
  return {runStatus(), report.error()};
}

}  // namespace

CheckEnd runCheck() {
  Check check;
  return check.run();
}

}  // namespace zeph::convert
