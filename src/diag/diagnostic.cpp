#include "diag/diagnostic.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "diag/ending.h"
#include "diag/message_catalogue.h"
#include "diag/traceback.h"
#include "platform/standard_error.h"

namespace zeph::diag {
namespace {

// Builds text into `out` when it is given, and counts its length either way.
class TextBuilder {
 public:
  explicit TextBuilder(char* out) : out_(out) {}

  void add(std::string_view text) {
    if (out_ != nullptr) std::memcpy(out_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  void add(long long number) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    add({digits, static_cast<std::size_t>(result.ptr - digits)});
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t length_ = 0;
};

}  // namespace

// The message line: "%s (%i): %s" around the filled catalogue text.
std::size_t buildMessageLine(const Diagnostic& diagnostic, int unit, std::string_view name, char* out) {
  TextBuilder line(out);
  line.add(severityWord(severityOf(diagnostic.code)));
  line.add(" (");
  line.add(messageNumberOf(diagnostic.code));
  line.add("): ");
  const std::string_view pattern = diagnostic.text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == '%' && at + 1 < pattern.size() && (pattern[at + 1] == 'd' || pattern[at + 1] == 's')) {
      if (pattern[++at] == 'd') {
        line.add(unit);
      } else {
        line.add(name);
      }
    } else {
      line.add(pattern.substr(at, 1));
    }
  }
  return line.length();
}

namespace {

// Shows the message line, and the traceback block from the site after it
// when one is given, in one write.
void showDiagnostic(const Diagnostic& diagnostic, int unit, std::string_view name,
                    std::optional<FailureSite> tracebackFrom) {
  const std::size_t lineLength = buildMessageLine(diagnostic, unit, name, nullptr);
  const std::size_t room = lineLength > kLongestDiagnostic ? lineLength : kLongestDiagnostic;
  char* text = static_cast<char*>(std::malloc(room));
  const bool roomForTraceback = text != nullptr;
  if (text == nullptr) {
    // Short of memory: the line alone, in storage of exactly its length.
    text = static_cast<char*>(std::malloc(lineLength));
  }
  if (text == nullptr) {
    // Not even that: the message number is all that can be told.
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, messageNumberOf(diagnostic.code));
    platform::writeStandardError({digits, static_cast<std::size_t>(result.ptr - digits)});
    return;
  }
  buildMessageLine(diagnostic, unit, name, text);
  std::size_t length = lineLength;
  if (roomForTraceback && tracebackFrom) {
    length += appendTraceback({text + lineLength, room - lineLength}, *tracebackFrom);
  }
  platform::writeStandardError({text, length});
  std::free(text);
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
  char fallback[80];
  std::string_view text;
  if (const auto known = platform::systemErrorText(systemError)) {
    text = *known;
  } else {
    TextBuilder builder(fallback);
    builder.add("FormatMessage failed for sysmem message number ");
    builder.add(systemError);
    text = {fallback, builder.length()};
  }
  char line[512];
  TextBuilder builder(line);
  builder.add("forrtl: ");
  builder.add(text.substr(0, sizeof line - 16));
  builder.add("\r\n");
  platform::writeStandardError({line, builder.length()});
}

}  // namespace zeph::diag
