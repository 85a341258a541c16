#include "formats/source_line.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "formats/field_readers.h"

namespace zeph::formats {
namespace {

using SourceFields = decltype(kSourceFields);

template <std::size_t I>
constexpr const auto& kBound = std::get<I>(kSourceFields);

constexpr bool numericFieldsFitTheReaders() {
  return everyField<SourceFields>([](auto index) {
    const FieldSpec format = kBound<decltype(index)::value>.format;
    return format.kind == FieldSpec::Kind::Char || format.width <= kLongestNumericField;
  });
}
static_assert(numericFieldsFitTheReaders());

// Where a field's text is found in a line.
enum class Placement {
  // The line covers every column it is read from, and each field stands at
  // its own columns: a full line, read in place.
  InPlace,
  // A comma in a numeric field ends it early and moves every later field to
  // the left; the columns past the end of the line read as blanks.
  Shifting,
};

// Walks the source fields over one line, in table order.
template <Placement kPlacement>
class SourceCursor {
 public:
  explicit SourceCursor(std::string_view line) : line_(line) {}

  // The text of field I; the fields are asked for in order.
  template <std::size_t I>
  std::string_view text() {
    constexpr FieldSpec kFormat = kBound<I>.format;
    if constexpr (kPlacement == Placement::InPlace) {
      return {line_.data() + kBound<I>.start(), kFormat.width};
    } else {
      column_ += gapBefore<I>();
      std::size_t width = kFormat.width;
      std::size_t next = column_ + width;
      const std::size_t inLine = column_ < line_.size() ? std::min(width, line_.size() - column_) : 0;
      if (kFormat.kind != FieldSpec::Kind::Char && inLine > 0) {
        const void* comma = std::memchr(line_.data() + column_, ',', inLine);
        if (comma != nullptr) {
          width = static_cast<std::size_t>(static_cast<const char*>(comma) - (line_.data() + column_));
          next = column_ + width + 1;
        }
      }
      const std::size_t start = column_;
      column_ = next;
      lastStart_ = start;
      if (start + width <= line_.size()) return lastText_ = {line_.data() + start, width};

      // The field reaches past the end of the line: read it from a blank-filled copy.
      std::fill_n(padded_, width, ' ');
      if (inLine > 0) std::memcpy(padded_, line_.data() + start, inLine);
      return lastText_ = {padded_, width};
    }
  }

  // The last field read: its first column (zero-based) and its text as read.
  std::size_t lastStart() const { return lastStart_; }
  std::string_view lastText() const { return lastText_; }

 private:
  // The columns between field I and the one before it, or the line's start.
  template <std::size_t I>
  static constexpr std::size_t gapBefore() {
    if constexpr (I == 0) {
      return kBound<I>.start();
    } else {
      return kBound<I>.start() - kBound<I - 1>.end();
    }
  }

  std::string_view line_;
  std::size_t column_ = 0;  // zero-based
  std::size_t lastStart_ = 0;
  std::string_view lastText_;
  char padded_[kLongestNumericField];
};

// The text of a field as the value of the member bound to it. Always in
// line: each call is compiled for its field's width and kind, which every
// line pays for many times over when it is not.
template <typename Member>
[[gnu::always_inline]] inline bool readValue(std::string_view text, FieldSpec format, Member& value) {
  if constexpr (std::is_same_v<Member, std::int32_t>) {
    return readInteger(text, value);
  } else if constexpr (std::is_same_v<Member, double>) {
    return readFixed(text, format.decimals, value);
  } else {
    static_assert(std::is_same_v<Member, char>);
    value = text[0];
    return true;
  }
}

// The fields in table order; the first one that cannot be read ends the line.
template <Placement kPlacement>
bool readInOrder(SourceCursor<kPlacement>& cursor, SourceRecord& record) {
  return everyField<SourceFields>([&](auto index) {
    constexpr std::size_t kIndex = decltype(index)::value;
    return readValue(cursor.template text<kIndex>(), kBound<kIndex>.format, record.*kBound<kIndex>.member);
  });
}

}  // namespace

bool readSourceFields(std::string_view line, SourceRecord& record) {
  // A shorter line without a comma reads as if blanks followed it, each
  // field at its own columns: copied onto blanks, it is read in place like
  // any full line, not field by field by the cursor that follows shifts.
  char padded[kSourceColumns];
  std::string_view columns = line;
  if (line.size() < kSourceColumns && line.find(',') == std::string_view::npos) {
    std::memset(padded, ' ', kSourceColumns);
    std::memcpy(padded, line.data(), line.size());
    columns = {padded, kSourceColumns};
  }
  // A line that covers every column is first read in place. A comma in a
  // numeric field is no byte of any number, so when every field reads in
  // place none holds a comma and nothing has moved: the reading stands. Any
  // other outcome is settled by the cursor that follows the shifts.
  if (columns.size() >= kSourceColumns) {
    SourceCursor<Placement::InPlace> inPlace(columns);
    if (readInOrder(inPlace, record)) return true;
  }
  SourceCursor<Placement::Shifting> cursor(line);
  return readInOrder(cursor, record);
}

namespace {

// Where the reading of the fields in order, up to field `last`, stopped.
struct ReadingStop {
  bool allRead = false;  // every field up to `last` read
  LocatedField field;    // the last field looked at
};

ReadingStop readUpTo(std::string_view line, std::size_t last) {
  // Read again by the cursor that follows every shift, keeping where each
  // field stood; every line is read by it as by the in-place one. Only a
  // line the check or a failure looks at pays for this.
  SourceCursor<Placement::Shifting> cursor(line);
  SourceRecord record;
  ReadingStop stop;
  stop.allRead = everyField<SourceFields>([&](auto index) {
    constexpr std::size_t kIndex = decltype(index)::value;
    if (kIndex > last) return true;
    stop.field.index = kIndex;
    return readValue(cursor.template text<kIndex>(), kBound<kIndex>.format, record.*kBound<kIndex>.member);
  });
  stop.field.firstColumn = cursor.lastStart() + 1;
  const std::string_view stopText = cursor.lastText();
  stop.field.length = std::min(stopText.size(), stop.field.bytes.size());
  std::memcpy(stop.field.bytes.data(), stopText.data(), stop.field.length);
  return stop;
}

}  // namespace

std::optional<UnreadableField> locateUnreadableField(std::string_view line) {
  const ReadingStop stop = readUpTo(line, std::tuple_size_v<SourceFields> - 1);
  if (stop.allRead) return std::nullopt;
  return stop.field;
}

std::optional<LocatedField> locateField(std::string_view line, std::size_t index) {
  const ReadingStop stop = readUpTo(line, index);
  if (!stop.allRead) return std::nullopt;
  return stop.field;
}

}  // namespace zeph::formats
