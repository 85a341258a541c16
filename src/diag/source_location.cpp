#include "diag/source_location.h"

#include "diag/settings.h"
#include "diag/text_builder.h"
#include "platform/standard_error.h"

namespace zeph::diag {
namespace {

constexpr char kFirstShown = 0x20;
constexpr char kLastShown = 0x7E;

// A byte of the field's text as it is, or as \xHH when it is not printable.
void addShown(TextBuilder& line, char byte) {
  if (byte >= kFirstShown && byte <= kLastShown) {
    line.add({&byte, 1});
  } else {
    line.add("\\x");
    line.addHex(static_cast<unsigned char>(byte), 2);
  }
}

}  // namespace

bool locationRequested() { return settingIsTrue("ZEPH2MORVA_LOCATE"); }

std::size_t formatSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                                 std::string_view text, std::span<char> into) {
  TextBuilder line(into);
  line.add("forrtl: source line ");
  line.addDecimal(lineNumber);
  line.add(", columns ");
  line.addDecimal(firstColumn);
  line.add("-");
  line.addDecimal(lastColumn);
  line.add(": '");
  for (const char byte : text) addShown(line, byte);
  line.add("'\r\n");
  return line.length();
}

void showSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                        std::string_view text) {
  // Ample: a field's text is at most 19 bytes, each shown in at most 4.
  char line[256];
  const std::size_t length = formatSourceLocation(lineNumber, firstColumn, lastColumn, text, line);
  platform::writeStandardError({line, length});
}

}  // namespace zeph::diag
