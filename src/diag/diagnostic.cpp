#include "diag/diagnostic.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "diag/ending.h"
#include "diag/message_catalogue.h"
#include "diag/text_builder.h"
#include "diag/traceback.h"
#include "platform/standard_error.h"

namespace zeph::diag {

// The message line: "%s (%i): %s" around the filled catalogue text.
void addMessageLine(TextBuilder& line, const Diagnostic& diagnostic, int unit, std::string_view name) {
  line.add(severityWord(severityOf(diagnostic.code)));
  line.add(" (");
  line.addDecimal(messageNumberOf(diagnostic.code));
  line.add("): ");
  const std::string_view pattern = diagnostic.text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == '%' && at + 1 < pattern.size() && (pattern[at + 1] == 'd' || pattern[at + 1] == 's')) {
      if (pattern[++at] == 'd') {
        line.addDecimal(unit);
      } else {
        line.add(name);
      }
    } else {
      line.add({pattern.data() + at, 1});
    }
  }
}

namespace {

// Shows the message line, and the traceback block from the site after it
// when one is given, in one write.
void showDiagnostic(const Diagnostic& diagnostic, int unit, std::string_view name,
                    std::optional<FailureSite> tracebackFrom) {
  TextBuilder measured = TextBuilder::measuring();
  addMessageLine(measured, diagnostic, unit, name);
  const std::size_t lineLength = measured.length();
  const std::size_t room = std::max(lineLength, kLongestDiagnostic);
  char* storage = static_cast<char*>(std::malloc(room));
  const bool roomForTraceback = storage != nullptr;
  if (storage == nullptr) {
    // Short of memory: the line alone, in storage of exactly its length.
    storage = static_cast<char*>(std::malloc(lineLength));
  }
  if (storage == nullptr) {
    // Not even that: the message number is all that can be told.
    char digits[8];
    TextBuilder number(digits);
    number.addDecimal(messageNumberOf(diagnostic.code));
    platform::writeStandardError({digits, number.length()});
    return;
  }
  TextBuilder text({storage, roomForTraceback ? room : lineLength});
  addMessageLine(text, diagnostic, unit, name);
  if (roomForTraceback && tracebackFrom) addTracebackFromSite(text, *tracebackFrom);
  platform::writeStandardError({storage, text.length()});
  std::free(storage);
}

}  // namespace

void endWithFailure(const Failure& failure, int unit, std::string_view name) {
  endWithFailure(failure, unit, name, callerOfThisEntry());
}

void endWithFailure(const Failure& failure, int unit, std::string_view name, FailureSite site) {
  // A severe diagnostic is the ending's, unless an event came first.
  beginEnding();
  showDiagnostic(failure, unit, name, site);
  closeFilesAndEnd(failure.code);
}

void showNotice(const Notice& notice, int unit, std::string_view name) {
  showDiagnostic(notice, unit, name, std::nullopt);
}

void showSystemError(int systemError) {
  // The system's text is cut to what leaves room for the line's opening and
  // its CR LF.
  char storage[512];
  constexpr std::size_t kLongestSystemText = sizeof storage - 16;
  TextBuilder line(storage);
  line.add("forrtl: ");
  if (const auto known = platform::systemErrorText(systemError)) {
    line.add({known->data(), std::min(known->size(), kLongestSystemText)});
  } else {
    line.add("FormatMessage failed for sysmem message number ");
    line.addDecimal(systemError);
  }
  line.add("\r\n");
  platform::writeStandardError({storage, line.length()});
}

}  // namespace zeph::diag
